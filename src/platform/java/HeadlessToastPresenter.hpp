#pragma once
// Toasts without a screen: each one is written to the engine's log and kept for inspection.

#include <mutex>
#include <string>
#include <vector>

#include "platform/java/ToastPresenter.hpp"

namespace lh::java {

/// Records every toast and logs it as a debug line "Toast (short|long): text".
class HeadlessToastPresenter final : public ToastPresenter {
public:
    /// One toast as it was shown.
    struct Shown {
        std::string text;     ///< the message
        bool isLong = false;  ///< LENGTH_LONG rather than LENGTH_SHORT
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    /// Logs and keeps the toast.
    void Show(const std::string& text, bool isLong) override;
    /// Every toast shown so far, oldest first.
    std::vector<Shown> ShownToasts() const;

private:
    // Guards m_shown: toasts may come from any thread.
    mutable std::mutex m_mutex;
    std::vector<Shown> m_shown;
};

}  // namespace lh::java
