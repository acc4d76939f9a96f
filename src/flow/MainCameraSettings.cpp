/*
 * Goes from the main camera to the SettingPopup on the same object.
 */
#include "flow/MainCameraSettings.hpp"

#include <string>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Camera.hpp"

namespace lh {

SettingPopup* MainCameraSettings(const char* caller) {
    Camera* camera = Camera::main();
    // A missing camera and a missing panel are logged apart but both end in null, so callers must
    // test the result before using it.
    if (!camera) {
        Log::Error(std::string(caller) + ": no main camera; the background music is left as it is");
        return nullptr;
    }
    auto* settings = camera->gameObject().GetComponent<SettingPopup>();
    if (!settings)
        Log::Error(std::string(caller) + ": the main camera '" + camera->gameObject().name() +
                   "' has no SettingPopup; the background music is left as it is");
    return settings;
}

}  // namespace lh
