#pragma once
// The presenters of the running engine's window, for the showcase's overlay buttons: the same
// interfaces the SDK simulators call. Null members: nothing to show them with (headless).

#include "app/SdkSetup.hpp"
#include "platform/core/Engine.hpp"

namespace lh {

/// What the window shows toasts, banners, ads, the consent form and the Wi-Fi picker with.
struct PresenterSet final : EngineService {
    SdkPresenters presenters;
};

}  // namespace lh
