// The game's side of a rewarded ad: the AdsDemo scene from the build list, whose button asks
// for a rewarded ad; headless, the reward arrives once the simulated ad has been watched.

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/RewardedDemoButton.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTypes.hpp"

namespace lh {
namespace {

using test::KitWorld;

TEST(AdsManagerDemoScene, TheButtonsRewardArrivesAfterTheSimulatedWatch) {
    KitWorld world;
    RegisterUiTypes(*world.engine);
    std::string error;
    ASSERT_TRUE(SceneLoader::Of(*world.engine).LoadBuildSettings(error)) << error;
    const auto& scenes = world.engine->BuildList();
    EXPECT_TRUE(std::any_of(scenes.begin(), scenes.end(),
                            [](const SceneEntry& s) { return s.name == "AdsDemo"; }));
    ASSERT_TRUE(world.engine->LoadSceneNow("AdsDemo"));
    world.Run(5);  // the kit's start-up, both networks ready

    auto* demo = world.engine->Find("Demo")->GetComponent<RewardedDemoButton>();
    auto* label = world.engine->Find("Canvas/RewardsLabel")->GetComponent<Text>();
    auto* button = world.engine->Find("Canvas/RewardedButton")->GetComponent<Button>();
    ASSERT_TRUE(demo && label && button);
    ASSERT_TRUE(button->Press());
    button->Release(true);
    world.Run(5);
    EXPECT_EQ(demo->rewardsEarned, 0);  // the ad is still running
    world.Run(7);
    EXPECT_EQ(demo->rewardsEarned, 1);
    EXPECT_EQ(label->text, "Rewards: 1");
    EXPECT_EQ(AnalyticsManager::PlacementName(), "AdsDemo");
}

}  // namespace
}  // namespace lh
