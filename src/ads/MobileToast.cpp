#include "ads/MobileToast.hpp"

#include "platform/java/AndroidNames.hpp"
#include "platform/java/JavaClass.hpp"

namespace lh {

namespace {

constexpr std::string_view kToastClass = "android.widget.Toast";

}  // namespace

void MobileToast::Show(std::string_view message, bool isLong) {
    try {
        java::JavaClass toastClass(kToastClass);
        java::JavaObject activity = GetCurrentActivity();
        if (activity.IsNull()) return;
        const int duration = toastClass.GetStatic<int>(isLong ? "LENGTH_LONG" : "LENGTH_SHORT");
        java::JavaObject toast =
            toastClass.CallStatic<java::JavaObject>("makeText", activity, message, duration);
        toast.Call("show");
    } catch (...) {
        // A toast is a courtesy: the caller goes on as if it had been shown.
    }
}

java::JavaObject MobileToast::GetCurrentActivity() {
    // The handle is released on the way out, also when the field cannot be read.
    java::JavaClass player(java::kPlayerClass);
    return player.GetStatic<java::JavaObject>(java::kCurrentActivityField);
}

}  // namespace lh
