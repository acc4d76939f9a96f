/*
 * Keeps one entry for each callback in progress, by thread, so that closing can shut out new
 * callbacks and wait for those running elsewhere. Enter and Close take the same mutex: a callback
 * either got its pass before the closing, and is waited for, or gets none.
 */
#include "platform/sdk/sim/CallbackGate.hpp"

#include <algorithm>

namespace lh::sdk::sim {

CallbackGate::Pass::~Pass() {
    if (m_gate) m_gate->Leave();
}

CallbackGate::Pass CallbackGate::Enter() {
    std::lock_guard lock(m_mutex);
    if (!m_open) return Pass();
    m_holders.push_back(std::this_thread::get_id());
    return Pass(this);
}

void CallbackGate::Leave() {
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_holders.begin(), m_holders.end(), std::this_thread::get_id());
        if (it != m_holders.end()) m_holders.erase(it);
    }
    m_released.notify_all();
}

void CallbackGate::Close() {
    std::unique_lock lock(m_mutex);
    m_open = false;
    const auto self = std::this_thread::get_id();
    // Waiting for the caller's own entries would never end when a callback closes the gate it runs
    // behind.
    m_released.wait(lock, [&] {
        return std::all_of(m_holders.begin(), m_holders.end(),
                           [&](std::thread::id id) { return id == self; });
    });
}

bool CallbackGate::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

std::function<void()> CallbackGate::Guard(std::shared_ptr<CallbackGate> gate,
                                          std::function<void()> callback) {
    return [gate = std::move(gate), callback = std::move(callback)] {
        if (auto pass = gate->Enter()) callback();
    };
}

}  // namespace lh::sdk::sim
