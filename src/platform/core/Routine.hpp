#pragma once
// Stepped routines: C++20 coroutines that run across frames and suspend on waits.
//
//   Routine Blink() {
//       co_await WaitForSeconds{0.2f};
//       co_await NextFrame{};
//   }
//   StartCoroutine(Blink());

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace lh {

class Routine;

namespace detail {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until };

/// What a suspended routine waits for; written by the awaitables while the scheduler runs it.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;                ///< game or real time at which the wait ends (seconds)
    std::function<bool()> condition;  ///< for WaitUntil
    std::coroutine_handle<> resume;  ///< the innermost frame to resume
    std::uint64_t frame = 0;         ///< frame in which the wait began
};

/// The wait of the routine being stepped on this thread; set by the scheduler around a resume.
RoutineWait* CurrentWait();
double CurrentGameTime();
double CurrentRealTime();
std::uint64_t CurrentFrame();

void Suspend(std::coroutine_handle<> h, WaitKind kind, double until,
             std::function<bool()> condition = {});

}  // namespace detail

/// The result type of a stepped routine. Owns its coroutine frame.
class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }
    std::coroutine_handle<promise_type> Handle() const { return m_handle; }

    /// `co_await Child();` runs the child routine to its end inside this one.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        m_handle.promise().continuation = parent;
        return m_handle;
    }
    void await_resume() {
        if (m_handle && m_handle.promise().error) std::rethrow_exception(m_handle.promise().error);
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    std::coroutine_handle<promise_type> m_handle;
};

/// Suspends for `seconds` of scaled game time (frozen while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::Suspend(h, detail::WaitKind::GameSeconds, detail::CurrentGameTime() + seconds);
    }
    void await_resume() const noexcept {}
};

/// Suspends for `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::Suspend(h, detail::WaitKind::RealSeconds, detail::CurrentRealTime() + seconds);
    }
    void await_resume() const noexcept {}
};

/// Suspends until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::Suspend(h, detail::WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};

/// Suspends until `condition` is true; checked once a frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::Suspend(h, detail::WaitKind::Until, 0, condition);
    }
    void await_resume() const noexcept {}
};

/// Identifies a started routine, for StopCoroutine. Empty when the start did nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace lh
