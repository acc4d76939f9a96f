#pragma once
// Where the emulated Android Wi-Fi picker appears: the desktop back-end's stand-in, or a
// headless record.

namespace lh::java {

/// Opens the system's Wi-Fi network picker over the app.
class WifiPickerPresenter {
public:
    /// Implementations are owned through this interface.
    virtual ~WifiPickerPresenter() = default;
    /// Opens the picker. May be called from any thread; implementations must be thread-safe.
    virtual void Open() = 0;
};

}  // namespace lh::java
