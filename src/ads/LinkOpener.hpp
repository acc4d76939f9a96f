#pragma once
// Opening links for the game and the kit: a link the system cannot open is said on the screen
// with a toast, since the player pressed a button and would otherwise see nothing happen.

#include <string>
#include <string_view>

namespace lh {

/// Static, stateless; main thread only.
class LinkOpener {
public:
    /// The short toast shown when a link cannot be opened.
    static constexpr const char* kCannotOpenToast = "The link could not be opened";
    /// Store link in the store's app: this followed by the app's package identifier.
    static constexpr const char* kStoreAppLink = "market://details?id=";
    /// The store's web page of an app: this followed by the app's package identifier.
    static constexpr const char* kStoreWebPage = "https://play.google.com/store/apps/details?id=";

    /// Opens `url` with the system. When it cannot (no opener, or an address the device
    /// refuses), logs a warning naming `who` and the address and shows kCannotOpenToast.
    /// True when the link was handed to the opener.
    static bool Open(std::string_view url, std::string_view who);

    /// This app's store page: the store's app link where the device has the store's app, else
    /// the store's https web page (a desktop has no handler of "market://").
    static std::string StorePage();
};

}  // namespace lh
