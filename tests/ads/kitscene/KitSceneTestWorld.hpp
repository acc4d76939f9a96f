#pragma once
// The kit world with the scene behaviours, the UI and the settings panel registered, a real-time clock the test
// sets by hand, the build list (for the AdsTest scene), and objects built from JSON.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/KitSceneTypes.hpp"
#include "flow/LevelFlowTypes.hpp"
#include "flow/MenuTypes.hpp"
#include "platform/audio/AudioTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/UiTypes.hpp"

namespace lh::test {

class KitSceneWorld : public KitWorld {
public:
    explicit KitSceneWorld(WorldOptions options = {}) : KitWorld(std::move(options)) {
        RegisterUiTypes(*engine);
        RegisterKitSceneTypes(engine->Registry());
        // The AdsTest scene carries the game's settings panel with its sound players.
        RegisterRenderTypes(*engine);
        RegisterAudioTypes(*engine);
        RegisterLevelFlowTypes(engine->Registry());
        RegisterMenuTypes(engine->Registry());
        std::string error;
        EXPECT_TRUE(SceneLoader::Of(*engine).LoadBuildSettings(error)) << error;
        // Real time since start is the test's to set: the connectivity watch reads it.
        engine->SetRealClock([this] { return realNow; });
    }

    /// Builds `objects` (a JSON array of objects) into the running scene; "" or the error.
    std::string Build(const nlohmann::json& objects) {
        return SceneLoader::Of(*engine).BuildObjects(objects, "kit scene test");
    }

    /// Presses and releases the button at `path`, as a click.
    void Click(const std::string& path) {
        GameObject* object = engine->Find(path);
        ASSERT_NE(object, nullptr) << path;
        Button* button = object->GetComponent<Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->Press()) << path;
        button->Release(true);
    }

    /// Visible banner-type views of `format` on either network.
    int VisibleViews(sdk::sim::SimFormat format) const {
        return Visible(sdk::sim::SimNetwork::AdMob, format) +
               Visible(sdk::sim::SimNetwork::Max, format);
    }

    double realNow = 0;  ///< what realtimeSinceStartup reports, in seconds
};

}  // namespace lh::test
