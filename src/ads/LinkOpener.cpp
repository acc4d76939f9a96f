/*
 * Passes an address to the device, answers a refusal with a log warning and a toast, and builds
 * this app's store address.
 */
#include "ads/LinkOpener.hpp"

#include "ads/MobileToast.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"

namespace lh {

bool LinkOpener::Open(std::string_view url, std::string_view who) {
    if (Engine::Current().device().OpenUrl(url)) return true;
    Log::Warning(std::string(who) + ": cannot open the link \"" + std::string(url) +
                 "\"; the player is told with a toast");
    MobileToast::Show(kCannotOpenToast, false);
    return false;
}

std::string LinkOpener::StorePage() {
    const Device& device = Engine::Current().device();
    // The parentheses matter: without them the identifier would join the web address only.
    return (device.HasStoreApp() ? kStoreAppLink : kStoreWebPage) + device.PackageIdentifier();
}

}  // namespace lh
