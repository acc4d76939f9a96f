// The level selection's way to the ads test panel is a developer tool: it shows in a
// development build or in the kit's debug mode ("DevMode" exactly 1), never to players.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "MenuTestWorld.hpp"

namespace lh::test {
namespace {

TEST(AdsTestButton, ShowsOnlyInADevelopmentBuildOrInDebugMode) {
    struct Case {
        const char* name;
        bool development;
        std::optional<int> devMode;
        bool shown;
    };
    for (const Case& c : {Case{"release", false, std::nullopt, false},
                          Case{"release in debug mode", false, 1, true},
                          Case{"release, DevMode 2", false, 2, false},
                          Case{"development", true, std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        MenuGame game("adstest", [&c](GameConfig& config) { config.development = c.development; });
        if (c.devMode) game.prefs().SetInt("DevMode", *c.devMode);
        game.Start("LevelSelection");
        GameObject* button = game.engine().FindIncludingInactive("Canvas/AdsTestButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->activeInHierarchy(), c.shown);
    }
}

}  // namespace
}  // namespace lh::test
