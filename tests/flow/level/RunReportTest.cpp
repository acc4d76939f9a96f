// The run summary written by --report: what a finished level attempt and the ads of the run
// look like in it, and that a file that cannot be written says so.

#include <gtest/gtest.h>

#include <fstream>

#include "app/RunReport.hpp"
#include "flow/PrefKeys.hpp"
#include "flow/level/LevelFixture.hpp"
#include "gameplay/GameManager.hpp"

namespace lh {
namespace {

using test::LevelFixture;
using test::LevelWorld;

// Closes nothing; only counted.
class NoScreen final : public sdk::sim::FullScreenPresenter {
public:
    // The close callback is dropped, so an ad presented here never ends; that is enough for
    // counting shows.
    void Present(const sdk::sim::FullScreenAdRequest&,
                 std::function<void(sdk::sim::FullScreenOutcome)>) override {}
};

TEST(RunReport, SummarisesTheLevelTheCoinsAndTheAdsShown) {
    LevelWorld world;
    {
        // Built before any level object exists and with no ad counter: the level is null, the
        // result falls back to "playing", and a null counter is accepted.
        auto report = RunReport::Build(*world.engine, 0, nullptr);
        EXPECT_TRUE(report["level"].is_null());
        EXPECT_EQ(report["result"], "playing");
    }
    LevelFixture level(world);
    world.prefs.SetInt(PrefKeys::kCoins, 70);
    GameManager::Instance().LevelSelected = 1;
    world.Frame();
    level.main->OnLevelFail();
    NoScreen screen;
    // The counter wraps the presenter and counts by format what passes through it, so it has to be
    // declared after the screen it refers to.
    FullScreenShowCounter counter(screen);
    sdk::sim::FullScreenAdRequest rewarded;
    rewarded.format = sdk::sim::SimFormat::Rewarded;
    // An empty callback will do, as NoScreen never calls one.
    counter.Present(rewarded, {});
    counter.Present(rewarded, {});

    auto report = RunReport::Build(*world.engine, 61, &counter);
    EXPECT_EQ(report["scene"], "GamePlay");
    // The frame count is the number handed to Build, while the game time comes from the engine.
    // One frame was run, so the two need not agree: 61 against 1/60 of a second.
    EXPECT_EQ(report["frames"], 61);
    EXPECT_NEAR(report["gameTime"].get<double>(), 1.0 / 60, 1e-6);
    EXPECT_EQ(report["level"], 1);
    EXPECT_EQ(report["result"], "failed");
    EXPECT_EQ(report["fails"], 1);
    EXPECT_EQ(report["revives"], 0);
    EXPECT_EQ(report["coins"], 70);
    EXPECT_EQ(report["adsShown"]["rewarded"], 2);
    EXPECT_EQ(report["adsShown"]["interstitial"], 0);

    // A win after the fail replaces the result. It is read from a fresh report, and the earlier
    // one is kept for the file check.
    level.main->OnLevelWin();
    EXPECT_EQ(RunReport::Build(*world.engine, 62, &counter)["result"], "won");

    const auto file = world.m_dir.Path() / "report.json";
    std::string error;
    ASSERT_TRUE(RunReport::Write(report, file, error)) << error;
    std::ifstream in(file);
    // Reading the file back and comparing it whole covers each field at once.
    EXPECT_EQ(nlohmann::ordered_json::parse(in), report);
    // No temporary file may be left beside a finished report.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    // The folder does not exist, so the write must return false and give an error that names the
    // path.
    EXPECT_FALSE(RunReport::Write(report, world.m_dir.Path() / "missing" / "r.json", error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace lh
