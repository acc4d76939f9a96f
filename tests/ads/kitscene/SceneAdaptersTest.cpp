// The small scene adapters: app-open auto-show from the second run on and off when the scene
// goes, and the event-system enabler that keeps one event system in charge.

#include <gtest/gtest.h>

#include <string>

#include "ads/AdConstants.hpp"
#include "ads/kitscene/KitSceneTestWorld.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/InputModule.hpp"

namespace lh {
namespace {

using test::KitSceneWorld;

const nlohmann::json kAppOpenAdapter =
    nlohmann::json::array({{{"name", "AppOpen"}, {"components", {{{"type", "AppOpenAdapter"}}}}}});

int AppOpenImpressions(const KitSceneWorld& world) {
    int n = 0;
    for (const auto& e : world.Impressions())
        if (e.Text("ad_format") == "Admob_AppOpen") ++n;
    return n;
}

TEST(AppOpenAdapter, TheSecondRunAfterInstallShowsTheFirstAppOpenAdThatLoads) {
    int storedByFirstRun = 0;
    {
        KitSceneWorld first;
        ASSERT_EQ(first.AddKit(), "");
        ASSERT_EQ(first.Build(kAppOpenAdapter), "");
        first.Frame();
        EXPECT_FALSE(first.Admob().ShowAppOpenOnLoad);
        first.Run(10);
        EXPECT_EQ(AppOpenImpressions(first), 0);
        ASSERT_TRUE(first.prefs.HasKey(AdConstants::kShowAppOpenKey));
        storedByFirstRun = first.prefs.GetInt(AdConstants::kShowAppOpenKey, 0);
    }
    KitSceneWorld second;
    second.prefs.SetInt(AdConstants::kShowAppOpenKey, storedByFirstRun);  // as kept on disk
    ASSERT_EQ(second.AddKit(), "");
    ASSERT_EQ(second.Build(kAppOpenAdapter), "");
    second.Frame();
    EXPECT_TRUE(second.Admob().ShowAppOpenOnLoad);
    second.Run(10);  // AdMob starts at 1 s and loads an app-open ad; it shows for 5 s
    EXPECT_EQ(AppOpenImpressions(second), 1);
    EXPECT_FALSE(second.Admob().ShowAppOpenOnLoad);  // the adapter dropped the wish itself
}

TEST(AppOpenAdapter, LeavingItsSceneTurnsAutoShowOff) {
    KitSceneWorld world;
    world.HoldSdkClock(true);  // nothing loads: the wish stays until the scene goes
    world.prefs.SetInt(AdConstants::kShowAppOpenKey, 1);
    ASSERT_EQ(world.AddKit(), "");
    ASSERT_EQ(world.Build(kAppOpenAdapter), "");
    world.Frame();
    ASSERT_TRUE(world.Admob().ShowAppOpenOnLoad);
    world.engine->NewScene("Next");
    EXPECT_FALSE(world.Admob().ShowAppOpenOnLoad);
}

// Builds one object with an event system, its input module and the enabler; `enabled` is
// how the scene sets the event system and the module.
nlohmann::json EnablerObject(const std::string& name, bool enabled) {
    return {{"name", name},
            {"components",
             {{{"type", "EventSystem"}, {"enabled", enabled}},
              {{"type", "InputModule"}, {"enabled", enabled}},
              {{"type", "EventSystemEnabler"},
               {"fields",
                {{"m_EventSystem", "@.#EventSystem"}, {"m_InputModule", "@.#InputModule"}}}}}}};
}

TEST(EventSystemEnabler, KeepsOneEventSystemInCharge) {
    struct Case {
        const char* name;
        bool anotherFirst;
        bool ownEnabledInScene;
        bool ownEnabledAfter;
    };
    for (const Case& c : {Case{"another is current", true, true, false},
                          Case{"none is current", false, false, true},
                          Case{"its own is the only one", false, true, true}}) {
        SCOPED_TRACE(c.name);
        KitSceneWorld world;
        if (c.anotherFirst) {
            ASSERT_EQ(world.Build(nlohmann::json::parse(R"([{"name": "Other", "components": [
                          {"type": "EventSystem"}, {"type": "InputModule"}]}])")),
                      "");
        }
        ASSERT_EQ(world.Build(nlohmann::json::array({EnablerObject("Own", c.ownEnabledInScene)})),
                  "");
        GameObject* own = world.engine->Find("Own");
        auto* system = own->GetComponent<EventSystem>();
        EXPECT_EQ(system->Enabled(), c.ownEnabledAfter);
        EXPECT_EQ(own->GetComponent<InputModule>()->Enabled(), c.ownEnabledAfter);
        EXPECT_EQ(EventSystem::current(*world.engine) == system, !c.anotherFirst);
    }
}

}  // namespace
}  // namespace lh
