#pragma once
// A multicast SDK event, the shape of the real SDKs' `event Action<...>` members: handlers are
// added and removed on the main thread, while the SDK raises the event on threads of its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace lh::sdk {

/// One event with its handlers. Every member is safe to call from any thread.
template <class... Args>
class Event {
public:
    /// What a subscriber hands in.
    using Handler = std::function<void(Args...)>;
    /// Names one subscription; never 0.
    using Token = std::uint64_t;

    /// An event without handlers; it belongs to its SDK object and is never copied.
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds `handler` after the ones already there and returns the token that removes it.
    Token Subscribe(Handler handler) {
        std::lock_guard lock(m_mutex);
        const Token token = m_nextToken++;
        m_handlers.emplace_back(token, std::move(handler));
        return token;
    }

    /// Removes the handler of `token`; an unknown or already removed token is ignored. A raise
    /// already under way on another thread may still call the handler once.
    void Unsubscribe(Token token) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_handlers, [token](const auto& entry) { return entry.first == token; });
    }

    /// Removes every handler.
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_handlers.clear();
    }

    /// Number of handlers subscribed now.
    std::size_t HandlerCount() const {
        std::lock_guard lock(m_mutex);
        return m_handlers.size();
    }

    /// A copy of the handlers in subscription order. For SDK implementations that must call
    /// them after the event's owner may have gone.
    std::vector<Handler> Handlers() const {
        std::lock_guard lock(m_mutex);
        std::vector<Handler> out;
        out.reserve(m_handlers.size());
        for (const auto& entry : m_handlers) out.push_back(entry.second);
        return out;
    }

    /// Calls every handler in subscription order on the calling thread. For SDK
    /// implementations. The handlers are copied first and called without the lock held, so a
    /// handler may subscribe, unsubscribe or raise again.
    void Raise(Args... args) const {
        for (const Handler& handler : Handlers()) {
            if (handler) handler(args...);
        }
    }

private:
    // Guards m_handlers and m_nextToken: subscribers and raising SDK threads meet here.
    mutable std::mutex m_mutex;
    std::vector<std::pair<Token, Handler>> m_handlers;
    Token m_nextToken = 1;
};

}  // namespace lh::sdk
