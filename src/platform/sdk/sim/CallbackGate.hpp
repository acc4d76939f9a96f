#pragma once
// The guarantee "no callback after destruction": each simulator passes every callback through
// its gate, and closing the gate waits for callbacks already running on other threads.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lh::sdk::sim {

/// Open until Close; shared by a simulator and the callbacks it has posted.
class CallbackGate {
public:
    /// Held while a callback runs; false when the gate was closed.
    class Pass {
    public:
        /// An empty pass; passes move, never copy, and return themselves on destruction.
        Pass() = default;
        Pass(Pass&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        ~Pass();
        /// True when the callback may run.
        explicit operator bool() const { return m_gate != nullptr; }

    private:
        friend class CallbackGate;
        explicit Pass(CallbackGate* gate) : m_gate(gate) {}
        CallbackGate* m_gate = nullptr;
    };

    /// A pass while the gate is open, else an empty one.
    Pass Enter();
    /// Refuses passes from now on and waits until passes held by other threads are returned.
    /// Passes held by the calling thread itself are not waited for.
    void Close();
    /// True until Close.
    bool IsOpen() const;

    /// `callback` behind `gate`: it runs only while the gate is open.
    static std::function<void()> Guard(std::shared_ptr<CallbackGate> gate,
                                       std::function<void()> callback);

private:
    void Leave();

    // Guards m_open and m_holders: passes are taken on simulator threads, the gate is closed on
    // the thread that destroys the simulator.
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = true;
    std::vector<std::thread::id> m_holders;
};

}  // namespace lh::sdk::sim
