#pragma once
// The Wi-Fi picker without a screen: each opening is logged and counted.

#include <atomic>

#include "platform/java/WifiPickerPresenter.hpp"

namespace lh::java {

/// Counts the openings and logs each as the debug line "Wi-Fi picker opened".
class HeadlessWifiPickerPresenter final : public WifiPickerPresenter {
public:
    /// Logs and counts the opening.
    void Open() override;
    /// How often the picker was opened.
    int OpenCount() const { return m_openCount.load(); }

private:
    std::atomic<int> m_openCount{0};  // atomic: the picker may be opened from any thread
};

}  // namespace lh::java
