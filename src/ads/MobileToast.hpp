#pragma once
// Short Android toast messages over the game, through the Java bridge.

#include <string_view>

#include "platform/java/JavaObject.hpp"

namespace lh {

/// Static, stateless; main thread only.
class MobileToast {
public:
    /// Shows `message` as an Android toast, long or short. Without a current activity nothing
    /// is shown; any failure of the bridge is dropped. Never throws.
    static void Show(std::string_view message, bool isLong);

private:
    /// The app's current Android activity, or null; a failure of the bridge reaches the caller.
    static java::JavaObject GetCurrentActivity();
};

}  // namespace lh
