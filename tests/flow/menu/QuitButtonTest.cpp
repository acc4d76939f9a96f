// The menu's Quit button: on a desktop it flushes every stored value and ends the run; where the
// platform has no quitting it is not shown.

#include <gtest/gtest.h>

#include <memory>

#include "MenuTestWorld.hpp"
#include "ads/AdsTestSupport.hpp"
#include "flow/QuitButton.hpp"
#include "platform/core/Device.hpp"
#include "platform/ui/Button.hpp"

namespace lh::test {
namespace {

TEST(QuitButton, InTheDesktopMenuItFlushesTheStoredValuesAndEndsTheRun) {
    // The prefs store is swapped only after Start, so whatever the start-up saved stays out of the
    // count and the 1 expected below belongs to the click.
    MenuGame game("quit");
    game.Start();
    Engine& engine = game.engine();
    GameObject* quit = engine.Find("Canvas/QuitButton");
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(quit->activeInHierarchy());

    int saves = 0;
    MemoryPreferenceStore values;
    engine.SetPrefs(std::make_unique<CountingPreferenceStore>(saves, values));
    auto* button = quit->GetComponent<Button>();
    ASSERT_TRUE(button->Press());
    button->Release(true);

    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(engine.device().QuitRequested());
    // Up to 60 frames are asked for; a result of 0 means the loop saw the quit request before
    // running the first one.
    EXPECT_EQ(game.game->RunHeadless(std::nullopt, 60), 0) << "frames ran after Quit";
}

TEST(QuitButton, ShowsOnlyWhereThePlatformLetsAnAppQuit) {
    struct Case {
        DeviceType type;
        bool shown;
    };
    for (const Case c : {Case{DeviceType::Desktop, true}, Case{DeviceType::Handheld, false}}) {
        SCOPED_TRACE(c.shown ? "desktop" : "handheld");
        Engine::Options options;
        // The type goes into the settings before the Device is built from them, and the device
        // into the options before the engine takes them over.
        DeviceSettings settings;
        settings.type = c.type;
        options.device = std::make_unique<Device>(settings);
        Engine engine(std::move(options));
        engine.NewScene("0.Main Menu");
        GameObject& object = engine.CreateObject("Quit");
        object.AddComponent<QuitButton>();
        // No frame has run yet, so the button must already have hidden its object while being
        // added.
        EXPECT_EQ(object.activeSelf(), c.shown);
    }
}

}  // namespace
}  // namespace lh::test
