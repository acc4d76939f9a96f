#pragma once
// Internal to lh_desktop. Android-style toasts: short messages near the bottom of the screen,
// one at a time, for a short or a long while. They take no input.

#include <deque>
#include <filesystem>
#include <string>

#include "platform/core/Math.hpp"

namespace lh::desktop {

class Renderer2D;

/// The toast queue. Main thread only.
class ToastOverlay {
public:
    /// How long a short and a long toast stay, in seconds (Android's LENGTH_SHORT and _LONG).
    static constexpr double kShortSeconds = 2.0, kLongSeconds = 3.5;
    /// Seconds a toast takes to fade in and out, inside its time.
    static constexpr double kFadeSeconds = 0.2;

    /// Queues a toast; it shows when the ones before it are gone.
    void Add(std::string text, bool isLong);
    /// Advances the current toast by `seconds` of real time.
    void Update(double seconds);
    /// Draws the current toast near the bottom of the screen, fading in and out.
    void Draw(Renderer2D& renderer, Vector2 screen, const std::filesystem::path& art) const;

    /// The toast on the screen now; null when none.
    const std::string* current() const {
        return m_toasts.empty() ? nullptr : &m_toasts.front().text;
    }
    /// True when the current toast is a long one.
    bool currentIsLong() const { return !m_toasts.empty() && m_toasts.front().isLong; }
    /// Toasts shown now or waiting.
    std::size_t size() const { return m_toasts.size(); }

private:
    struct Toast {
        std::string text;
        bool isLong = false;
    };
    std::deque<Toast> m_toasts;
    double m_shown = 0;  // seconds the current toast has been up
};

}  // namespace lh::desktop
