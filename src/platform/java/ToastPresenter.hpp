#pragma once
// Where the emulated Android toasts appear: the desktop back-end's toast overlay, or a headless
// record.

#include <string>

namespace lh::java {

/// Shows toast messages over the game.
class ToastPresenter {
public:
    /// Implementations are owned through this interface.
    virtual ~ToastPresenter() = default;
    /// Shows `text` for a short or a long while. May be called from any thread; implementations
    /// must be thread-safe.
    virtual void Show(const std::string& text, bool isLong) = 0;
};

}  // namespace lh::java
