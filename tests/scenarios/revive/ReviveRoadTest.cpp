// The road of a rewarded revive in the real gameplay scene, headless on the manual simulators:
// the character runs into the pit and falls out of the level, the revive panel opens with its
// countdown, the revive button asks for a rewarded ad, the SDK reports the reward on its own
// thread, the main-thread queue pays it, and the character stands again at the checkpoint, or
// at the fixed start point without one, upright and in play.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <thread>

#include "flow/LevelRunStats.hpp"
#include "flow/Main.hpp"
#include "flow/level/LevelWorld.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputState.hpp"
#include "platform/input/Key.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "support/QuietGameAnalytics.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::LevelWorld;

constexpr int kGamePlay = 2;
constexpr Vector3 kStartPoint{-9.37f, 0.0f, 0.0f};
constexpr float kPitEdge = -12.0f;  // the fixture level's ground ends here on the left
constexpr float kGroundTop = 0.0f;

// Records the thread that sent each progression event: the revived event is sent by the reward.
class ThreadedRecorder final : public test::QuietGameAnalytics {
public:
    void NewProgressionEvent(sdk::gameanalytics::ProgressionStatus, std::string_view first,
                             std::string_view second) override {
        events.push_back(std::string(first) + std::string(second));
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

struct ReviveCase {
    const char* name;
    double adSeconds;    // how long the rewarded ad runs
    bool viaCheckpoint;  // the character passed the checkpoint before falling
};

void PrintTo(const ReviveCase& c, std::ostream* os) { *os << c.name; }

class ReviveRoad : public ::testing::TestWithParam<ReviveCase> {};

GameObject& Find(Engine& engine, const char* path) {
    GameObject* o = engine.FindIncludingInactive(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

// The gameplay scene as shipped, with every level root holding the fixture level: a pit on the
// left of the start point, coins, a checkpoint and the exit door on the right.
void UseFixtureLevels(Engine& engine) {
    std::ifstream file(std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets/scenes/gameplay.json");
    nlohmann::json scene = nlohmann::json::parse(file);
    for (auto& object : scene["objects"])
        if (object.contains("level")) object["level"] = "levels/fixture_level.tmj";
    std::vector<SceneEntry> scenes = engine.BuildList();
    scenes.at(kGamePlay).build = [objects = scene["objects"]](Engine& e) {
        return SceneLoader::Of(e).BuildObjects(objects, "gameplay.json with the fixture level");
    };
    engine.SetBuildList(std::move(scenes));
}

// Holds `key` for `seconds`, then releases it.
void Hold(LevelWorld& world, Key key, float seconds) {
    InputState::Of(*world.engine).PressKey(key);
    world.Run(seconds);
    InputState::Of(*world.engine).ReleaseKey(key);
    world.Frame();
}

TEST_P(ReviveRoad, TheCharacterDiesIsRevivedByARewardedAdAndPlaysOn) {
    const ReviveCase& c = GetParam();
    LevelWorld world([&c](sdk::sim::SimSettings& s) {
        s.max.rewarded.showDuration = c.adSeconds;
        s.admob.rewarded.showDuration = c.adSeconds;
    });
    ThreadedRecorder analytics;
    world.engine->Service<sdk::SdkServices>().gameAnalytics = &analytics;
    LogCapture log;  // a wiring fault of the scene shows as an error line
    ASSERT_EQ(world.LoadBuildList(), "");
    UseFixtureLevels(*world.engine);
    ASSERT_TRUE(world.engine->LoadSceneNow(kGamePlay));
    Engine& engine = *world.engine;
    world.Run(6.0f);  // the kit is up and a rewarded ad is loaded

    GameObject& player = Find(engine, "Player");
    Main& main = *Find(engine, "GameController").GetComponent<Main>();
    ASSERT_FALSE(main.isover);
    Vector3 revivalPoint = kStartPoint;
    if (c.viaCheckpoint) {
        Hold(world, Key::RightArrow, 2.2f);  // over the coins to the checkpoint
        ASSERT_TRUE(GameManager::Instance().HasCheckpoint);
        revivalPoint = GameManager::Instance().CheckpointPos;
    }

    // 1. Death: left over the edge of the pit (released there: a release while the level is
    // over leaves the run going), then out of the level.
    InputState::Of(engine).PressKey(Key::LeftArrow);
    for (int i = 0; i < 60 * 8 && player.transform().Position().x > kPitEdge - 0.5f; ++i)
        world.Frame();
    InputState::Of(engine).ReleaseKey(Key::LeftArrow);
    for (int i = 0; i < 60 * 8 && !main.isover; ++i) world.Frame();
    ASSERT_TRUE(main.isover);
    GameObject& revivePanel = Find(engine, "GameUI/RevivePanel");
    GameObject& failPanel = Find(engine, "GameUI/FailPanel");
    EXPECT_TRUE(revivePanel.activeSelf());
    EXPECT_FALSE(player.activeSelf());
    EXPECT_FALSE(Find(engine, "Main Camera/SettingsCanvas/SettingsButton").activeSelf());
    EXPECT_EQ(analytics.events.back(), "Level_0Failed");

    // 2-3. The revive button asks for a rewarded ad, which the simulator shows.
    world.Run(1.0f);
    EXPECT_EQ(Find(engine, "GameUI/RevivePanel/Window/Ring/Count").GetComponent<Text>()->text, "4");
    Button& revive = *Find(engine, "GameUI/RevivePanel/Window/Revive").GetComponent<Button>();
    ASSERT_TRUE(revive.Press());
    revive.Release(true);
    EXPECT_EQ(main.currentreward, Main::kRewardRevive);
    world.Frame();
    EXPECT_EQ(world.fullScreen.Count(SimFormat::Rewarded), 1);

    // 4-6. The reward is earned on the SDK's thread and paid on the main thread.
    bool failPanelShown = false;
    for (int i = 0; i < 60 * 12 && main.isover; ++i) {
        world.Frame();
        failPanelShown = failPanelShown || failPanel.activeSelf();
    }
    ASSERT_FALSE(main.isover);
    EXPECT_EQ(failPanelShown, c.adSeconds > 5.0);  // the countdown had 5 s left at the press
    // The music, muted when the countdown ran out, plays again once revived.
    EXPECT_GT(Find(engine, "BgS").GetComponent<AudioSource>()->volume, 0.0f);
    ASSERT_EQ(analytics.events.back(), "Level_0_Revived");
    EXPECT_EQ(analytics.threads.back(), std::this_thread::get_id());
    EXPECT_FALSE(revivePanel.activeSelf());
    EXPECT_FALSE(failPanel.activeSelf());
    EXPECT_TRUE(Find(engine, "Main Camera/SettingsCanvas/SettingsButton").activeSelf());

    // 7. Back at the revival point, upright, active and playing.
    EXPECT_TRUE(player.activeSelf());
    const Vector3 at = player.transform().Position();
    EXPECT_NEAR(at.x, revivalPoint.x, 0.05f);
    EXPECT_NEAR(at.y, revivalPoint.y, 0.3f);
    EXPECT_NEAR(std::remainder(player.transform().EulerAngles().z, 360.0f), 0.0f, 0.01f);
    world.Run(2.0f);
    EXPECT_FALSE(main.isover);
    EXPECT_NEAR(player.transform().Position().y, kGroundTop, 0.05f);  // standing, not falling
    EXPECT_FALSE(failPanel.activeSelf());                             // the countdown stayed halted
    const LevelRunStats& stats = LevelRunStats::Of(engine);
    EXPECT_EQ(stats.result, LevelRunStats::Result::Playing);
    EXPECT_EQ(stats.revives, 1);

    // It still runs.
    const float x = player.transform().Position().x;
    Hold(world, Key::RightArrow, 0.5f);
    EXPECT_GT(player.transform().Position().x, x + 1.0f);

    for (const LogEntry& line : log.Entries())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReviveRoad,
                         ::testing::Values(ReviveCase{"AtTheStartPoint", 3.0, false},
                                           ReviveCase{"AtTheCheckpoint", 3.0, true},
                                           ReviveCase{"AfterTheCountdownRanOut", 8.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lh
