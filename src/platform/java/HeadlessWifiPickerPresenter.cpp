/*
 * Writes a debug log line, then raises an atomic counter without locking.
 */
#include "platform/java/HeadlessWifiPickerPresenter.hpp"

#include "platform/core/Log.hpp"

namespace lh::java {

void HeadlessWifiPickerPresenter::Open() {
    Log::Debug("Wi-Fi picker opened");
    ++m_openCount;
}

}  // namespace lh::java
