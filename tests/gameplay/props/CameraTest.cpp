// The camera followers and the scrolling background.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PropsFixture.hpp"
#include "app/Game.hpp"
#include "flow/Main.hpp"
#include "gameplay/BasicCameraTracker.hpp"
#include "gameplay/BgScroller.hpp"
#include "gameplay/CameraController.hpp"
#include "gameplay/PlatformerCamera.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh::test {
namespace {

TEST(CameraRounding, ExactHalvesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        int expected;
    };
    for (Case c : {Case{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {-0.5f, 0},
                   {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {2.4999f, 2}, {7.0f, 7}})
        EXPECT_EQ(CameraController::RoundHalfToEven(c.value), c.expected) << c.value;
}

class FollowTest : public PropsTest {
protected:
    FollowTest() : player(Make("Player", {0, 0, 0})), cam(Make("Camera", {0, 0, -10})) {
        follow = &cam.AddComponent<CameraController>();
        follow->player = &player;
        follow->offset = {2, 1};
    }
    void MovePlayer(float x, float y = 0) { player.transform().SetPosition({x, y, 0}); }
    Vector3 CamPos() const { return cam.transform().Position(); }

    GameObject& player;
    GameObject& cam;
    CameraController* follow = nullptr;
};

TEST_F(FollowTest, StartSnapsAheadOfThePlayerAndIgnoresTheSignOfTheLookAhead) {
    for (float lookAhead : {2.0f, -2.0f}) {
        for (bool left : {false, true}) {
            follow->offset = {lookAhead, 1};
            follow->faceLeft = left;
            MovePlayer(3.6f, 2);
            follow->Start();
            EXPECT_EQ(follow->offset.x, 2.0f);
            EXPECT_EQ(follow->lastX, 4);
            EXPECT_NEAR(CamPos().x, left ? 1.6f : 5.6f, 1e-5f) << lookAhead << left;
            EXPECT_EQ(CamPos().y, 3.0f);
            EXPECT_EQ(CamPos().z, -10.0f);
        }
    }
}

TEST_F(FollowTest, TheLookAheadTurnsOnlyWhenTheRoundedXChanges) {
    struct Case {
        float from, to;
        bool leftBefore, leftAfter;
    };
    for (Case c : {Case{2.4f, 2.6f, true, false},    // 2 -> 3
                   {2.5f, 2.6f, true, false},        // 2 -> 3
                   {1.5f, 2.4f, true, true},         // 2 -> 2
                   {2.6f, 2.4f, false, true},        // 3 -> 2
                   {3.5f, 4.4f, false, false}}) {    // 4 -> 4
        MovePlayer(c.from);
        follow->FindPlayer(c.leftBefore);
        follow->faceLeft = c.leftBefore;
        MovePlayer(c.to);
        follow->Update();
        EXPECT_EQ(follow->faceLeft, c.leftAfter) << c.from << " -> " << c.to;
    }
}

TEST_F(FollowTest, MovesAtMostDampingPerSecondAndLandsOnANearTarget) {
    engine.Tick(kFrame);  // Start: on the target (2, 1)
    ASSERT_EQ(CamPos(), (Vector3{2, 1, -10}));
    MovePlayer(0.01f);  // target (2.01, 1): nearer than one frame's move of 1.5 × 0.01
    engine.Tick(kFrame);
    EXPECT_NEAR(CamPos().x, 2.01f, 1e-6f);

    MovePlayer(30);  // target (32, 1): far away
    engine.Tick(kFrame);
    EXPECT_NEAR(CamPos().x, 2.01f + 1.5f * kFrame, 1e-5f);
    EXPECT_EQ(CamPos().y, 1.0f);
    EXPECT_EQ(CamPos().z, -10.0f);
}

TEST_F(FollowTest, StaysWhereItIsOnceThePlayerIsGone) {
    engine.Tick(kFrame);
    MovePlayer(10);
    engine.Destroy(player);
    engine.Tick(kFrame);  // gone at the end of this frame
    Vector3 before = CamPos();
    Run(1.0f);
    EXPECT_EQ(CamPos(), before);
}

class TrackerTest : public PropsTest {
protected:
    TrackerTest() : target(Make("Target", {10, 4, 0})), cam(Make("Camera", {0, 0, 0})) {
        main = &Make("Main", {0, 0, 0}).AddComponent<Main>();
        main->SetEnabled(false);  // only its isover flag is read here
        tracker = &cam.AddComponent<BasicCameraTracker>();
        tracker->m_Target = &target;
        tracker->m_InterpolationFactor = 2;
        tracker->main = main;
    }
    Vector3 CamPos() const { return cam.transform().Position(); }

    GameObject& target;
    GameObject& cam;
    Main* main = nullptr;
    BasicCameraTracker* tracker = nullptr;
};

TEST_F(TrackerTest, LateTickCoversTheFactorTimesTheFrameOfTheRemainingDistance) {
    engine.Tick(kFrame);
    // desired (10, 4, -10); one frame: 2 × 0.01 of the way.
    Vector3 p = CamPos();
    EXPECT_NEAR(p.x, 0.2f, 1e-5f);
    EXPECT_NEAR(p.y, 0.08f, 1e-5f);
    EXPECT_NEAR(p.z, -0.2f, 1e-5f);
}

TEST_F(TrackerTest, PhysicsTickModeMovesOncePerPhysicsStep) {
    tracker->m_UseFixedUpdate = true;
    engine.Tick(kFrame);  // no physics step yet
    EXPECT_EQ(CamPos(), Vector3::Zero());
    engine.Tick(kFrame);  // one step of 0.02 s
    EXPECT_NEAR(CamPos().x, 10 * 2 * 0.02f, 1e-5f);
}

TEST_F(TrackerTest, StandsStillPausedOverOrWithoutFactor) {
    struct Case {
        const char* what;
        bool pause, over, fixed;
        float factor;
    };
    for (Case c : {Case{"paused", true, false, false, 2}, {"paused, fixed", true, false, true, 2},
                   {"over", false, true, false, 2}, {"over, fixed", false, true, true, 2},
                   {"factor 0", false, false, false, 0}, {"factor 0, fixed", false, false, true, 0}}) {
        cam.transform().SetPosition(Vector3::Zero());
        GameManager::Instance().ForPause = c.pause;
        main->isover = c.over;
        tracker->m_UseFixedUpdate = c.fixed;
        tracker->m_InterpolationFactor = c.factor;
        Run(0.5f);
        EXPECT_EQ(CamPos(), Vector3::Zero()) << c.what;
    }
    GameManager::Instance().ForPause = false;
}

TEST_F(TrackerTest, WithoutTheLevelControllerItReportsOnceAndHolds) {
    tracker->main = nullptr;
    LogCapture log;
    Run(0.5f);
    EXPECT_EQ(CamPos(), Vector3::Zero());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("main is not set"));
}

TEST_F(PropsTest, BackgroundOffsetGrowsWithoutBoundOnItsOwnMaterial) {
    auto shared = std::make_shared<Material>();
    GameObject& bg = Make("Background", {0, 0, 0});
    auto& renderer = bg.AddComponent<SpriteRenderer>();
    renderer.sharedMaterial = shared;
    auto& other = Make("Other", {0, 0, 0}).AddComponent<SpriteRenderer>();
    other.sharedMaterial = shared;
    auto& scroller = bg.AddComponent<BgScroller>();
    scroller.scrollSpeed = 0.5f;

    Run(3.0f);
    EXPECT_NEAR(scroller.distance, 1.5f, 1e-4f);  // past one texture width: no wrap
    ASSERT_NE(scroller.mat, nullptr);
    EXPECT_NEAR(renderer.material().mainTextureOffset.x, 1.5f, 1e-4f);
    EXPECT_EQ(renderer.material().mainTextureOffset.y, 0.0f);
    EXPECT_EQ(shared->mainTextureOffset, Vector2{});  // the other renderer stays still
}

// The platformer follower on a stand-in character whose ground check the test sets.
class PlatformerFollowTest : public PropsTest {
protected:
    PlatformerFollowTest() : player(Make("Player", {0, 0, 0})), cam(Make("Camera", {0, 0, -10})) {
        controller = &player.AddComponent<PlayerController>();
        controller->SetEnabled(false);  // its ground check is the test's
        controller->isGrounded = true;
        follow = &cam.AddComponent<PlatformerCamera>();
        follow->player = &player;
        follow->offset = {2, 1};
        follow->riseAllowance = 3;
        follow->verticalSpeed = 100;  // the ground line, not the easing, is under test here
    }
    /// Keeps the feet at `y`, grounded or not, for `seconds`.
    void Hold(float y, bool grounded, float seconds) {
        player.transform().SetPosition({0, y, 0});
        if (controller) controller->isGrounded = grounded;
        Run(seconds);
    }
    Vector3 CamPos() const { return cam.transform().Position(); }

    GameObject& player;
    GameObject& cam;
    PlayerController* controller = nullptr;
    PlatformerCamera* follow = nullptr;
};

TEST_F(PlatformerFollowTest, FramesTheGroundStoodOnNotTheJumpAndNeverFallsBelowTheLowestGround) {
    struct Step {
        const char* what;
        float feet;
        bool grounded;
        float seconds;
        float groundLine;  // expected afterwards
    };
    engine.Tick(kFrame);
    ASSERT_EQ(CamPos(), (Vector3{2, 1, -10}));
    for (Step s : {Step{"a jump", 2.4f, false, 0.5f, 0},
                   {"a launch past the allowance", 4.5f, false, 0.2f, 1.5f},
                   {"landing on raised ground", 3, true, 0.3f, 3},
                   {"grounded for a moment (a wall)", 5, true, 0.05f, 3},
                   {"falling toward lower ground", 1, false, 0.1f, 1},
                   {"landing on it", 1, true, 0.3f, 1},
                   {"falling into a pit", -20, false, 1.0f, 0},
                   {"back at the start", 0, true, 0.3f, 0},
                   {"standing in a pit, below the level", -3, true, 0.5f, -3}}) {
        Hold(s.feet, s.grounded, s.seconds);
        EXPECT_NEAR(follow->groundLine(), s.groundLine, 1e-4f) << s.what;
        EXPECT_NEAR(CamPos().y, s.groundLine + 1, 1e-4f) << s.what;
    }
}

TEST_F(PlatformerFollowTest, ALedgeSequenceIsNotStandingEvenWithAStaleGroundCheck) {
    engine.Tick(kFrame);
    controller->isclimbing = true;
    Hold(2.5f, true, 0.5f);
    EXPECT_EQ(follow->groundLine(), 0.0f);
    controller->isclimbing = false;
    Run(0.3f);
    EXPECT_EQ(follow->groundLine(), 2.5f);
}

TEST_F(PlatformerFollowTest, MovesAtItsTwoTopSpeedsAndLooksAheadLikeTheCameraController) {
    follow->damping = 1.5f;
    follow->verticalSpeed = 4;
    follow->offset = {-2, 1};  // the sign of the look-ahead is ignored
    engine.Tick(kFrame);
    Hold(3, true, 0.3f);  // settled on raised ground: the view rises at 4 units per second
    EXPECT_NEAR(CamPos().y, 1 + 4 * (0.3f - PlatformerCamera::kSettleSeconds), 0.05f);
    Run(1);
    EXPECT_NEAR(CamPos().y, 4, 1e-5f);

    player.transform().SetPosition({-1.6f, 3, 0});  // rounded 0 -> -2: the look-ahead turns left
    engine.Tick(kFrame);
    EXPECT_TRUE(follow->faceLeft);
    EXPECT_NEAR(CamPos().x, 2 - 1.5f * kFrame, 1e-5f);
    EXPECT_EQ(CamPos().z, -10.0f);
}

TEST_F(PlatformerFollowTest, WithoutAPlayerControllerItFollowsTheHeightAndSaysSo) {
    engine.Destroy(*controller);
    controller = nullptr;
    LogCapture log;
    engine.Tick(kFrame);
    Hold(2.5f, false, 0.2f);
    EXPECT_NEAR(CamPos().y, 3.5f, 1e-4f);
    EXPECT_TRUE(log.Contains("has no PlayerController"));
}

// The real gameplay scene, headless, over the shipped levels.

namespace fs = std::filesystem;

constexpr float kBannerShare = 0.15f;  // banners keep to the bottom 15% of the screen
constexpr float kGroundShown = 2.0f;   // tiles below the ground under the character kept in view

/// The ground of a shipped level as its map draws it: for each column, the top of the highest
/// solid tile, in world units, the level root placed as the gameplay scene places it.
class LevelGround {
public:
    explicit LevelGround(int level) {
        const fs::path assets = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        const std::string root = "Level" + std::to_string(level + 1);
        nlohmann::json scene =
            nlohmann::json::parse(std::ifstream(assets / "scenes/gameplay.json"));
        for (const auto& o : scene["objects"])
            if (o.value("name", "") == root) {
                m_origin = {o["position"][0].get<float>(), o["position"][1].get<float>()};
                m_map = o["level"].get<std::string>();
            }
        nlohmann::json map = nlohmann::json::parse(std::ifstream(assets / m_map));
        const int width = map["width"], height = map["height"];
        for (const auto& layer : map["layers"]) {
            if (layer["name"] != "Ground") continue;
            m_tops.assign(width, std::nullopt);
            for (int c = 0; c < width; ++c)
                for (int r = 0; r < height && !m_tops[c]; ++r)
                    if (layer["data"][r * width + c].get<int>() != 0)
                        m_tops[c] = m_origin.y + static_cast<float>(height - r);
        }
    }
    /// Top of the highest ground not above `feetY` in the columns within `reach` of `x`; none
    /// over a pit or off the map.
    std::optional<float> TopUnder(float x, float feetY, float reach = kProbeReach) const {
        std::optional<float> best;
        for (int c = static_cast<int>(std::floor(x - reach - m_origin.x));
             c <= static_cast<int>(std::floor(x + reach - m_origin.x)); ++c) {
            if (c < 0 || c >= static_cast<int>(m_tops.size()) || !m_tops[c]) continue;
            if (*m_tops[c] <= feetY + 0.1f && (!best || *m_tops[c] > *best)) best = m_tops[c];
        }
        return best;
    }
    /// How far to the side of the character's centre its ground probes reach, world units.
    static constexpr float kProbeReach = 0.36f;
    const std::string& map() const { return m_map; }

private:
    Vector2 m_origin;
    std::string m_map;
    std::vector<std::optional<float>> m_tops;
};

/// What the main camera shows, in world units, through the mapping that input uses.
struct ViewBox {
    float left, right, bottom, top, bannerTop;
};

ViewBox ViewOf(const Camera& camera, Vector2 screen) {
    Vector3 low = camera.ScreenToWorldPoint({0, 0, 10});
    Vector3 high = camera.ScreenToWorldPoint({screen.x, screen.y, 10});
    Vector3 band = camera.ScreenToWorldPoint({0, screen.y * kBannerShare, 10});
    return {low.x, high.x, low.y, high.y, band.y};
}

class CameraInLevel : public ::testing::Test {
protected:
    void Play(int level, Vector2 screen = {1280, 720}) {
        GameConfig config;
        config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = m_data;
        config.development = true;  // a release build switches the debug lines off
        game = std::make_unique<Game>(config);
        RenderWorld::Of(game->engine())
            .SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        this->screen = screen;
        GameManager::Instance().LevelSelected = level;
        std::string error;
        ASSERT_TRUE(game->Start(std::string("GamePlay"), error)) << error;
        game->RunHeadless(1.0, std::nullopt);
        ground = std::make_unique<LevelGround>(level);
        player = game->engine().Find("Player")->GetComponent<PlayerController>();
        camera = Camera::main(game->engine());
        ASSERT_NE(player, nullptr);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        game.reset();
        Log::SetEnabled(true);
        std::error_code ec;
        fs::remove_all(m_data, ec);
    }
    InputState& Input() { return InputState::Of(game->engine()); }
    void Frame() { game->RunHeadless(std::nullopt, 1L); }
    Vector3 Feet() const { return player->transform().Position(); }
    ViewBox View() const { return ViewOf(*camera, screen); }
    bool InPlay() const {
        return player->gameObject().activeSelf() && !player->gameManager->isover;
    }

    /// Empty when the ground under the character and kGroundShown tiles below it are in view
    /// above the banner's band; else what is wrong, for the failure message.
    std::string FloorShown() const {
        std::optional<float> top = ground->TopUnder(Feet().x, Feet().y);
        if (!top) return "";  // over a pit: nothing under the character
        ViewBox v = View();
        std::string at = " at x " + std::to_string(Feet().x) + ", ground " + std::to_string(*top);
        if (v.bannerTop > *top - kGroundShown + 1e-3f)
            return "the banner hides the floor: its band reaches " + std::to_string(v.bannerTop) +
                   at;
        if (*top > v.top || Feet().x < v.left || Feet().x > v.right)
            return "the ground is out of view" + at;
        return "";
    }

    fs::path m_data = fs::temp_directory_path() / ("ledgehop-camera-" + std::to_string(::getpid()));
    std::unique_ptr<Game> game;
    std::unique_ptr<LevelGround> ground;
    PlayerController* player = nullptr;
    Camera* camera = nullptr;
    Vector2 screen;
};

// Runs right through each level, jumping every 1.5 s, until the character is lost or the run is
// over. The floor stays in view above the banner except while the character drops to lower
// ground and the view follows it down; a jump from and back onto the same ground leaves the
// view's height where it was.
TEST_F(CameraInLevel, RunningAndJumpingKeepTheFloorInViewAndAJumpDoesNotMoveTheView) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE("level index " + std::to_string(level));
        Play(level);
        Input().ActionPress(InputState::kActionRight);
        int floorFaults = 0, jumpsChecked = 0, framesOnRaisedGround = 0;
        std::string firstFault;
        float lastStood = Feet().y, lastCamY = camera->transform().Position().y;
        bool inJump = false;
        float jumpFrom = 0, jumpLow = 0, jumpHigh = 0;  // ground top at the takeoff, view heights
        bool wasGrounded = true;
        for (int f = 0; f < 60 * 16 && InPlay(); ++f) {
            if (f % 90 == 30) Input().ActionPress(InputState::kActionJump);
            if (f % 90 == 40) Input().ActionRelease(InputState::kActionJump);
            Frame();
            if (!InPlay()) break;
            const float camY = camera->transform().Position().y;
            const std::optional<float> under = ground->TopUnder(Feet().x, Feet().y);
            const bool grounded = player->isGrounded && !player->isclimbing;
            if (grounded && under) lastStood = *under;
            if (grounded && under && *under > 0.5f) ++framesOnRaisedGround;

            const bool droppingToLowerGround = under && *under < lastStood - 0.01f;
            const bool viewComingDown = camY < lastCamY - 1e-4f;
            if (!droppingToLowerGround && !viewComingDown) {
                std::string fault = FloorShown();
                if (!fault.empty() && floorFaults++ == 0) firstFault = fault;
            }

            if (wasGrounded && !grounded && !player->isclimbing && under) {
                inJump = true;
                jumpFrom = *under;
                jumpLow = jumpHigh = camY;
            } else if (inJump) {
                jumpLow = std::min(jumpLow, camY);
                jumpHigh = std::max(jumpHigh, camY);
                if (grounded || player->isclimbing) {
                    if (grounded && under == jumpFrom && Feet().y - jumpFrom < 0.1f) {
                        ++jumpsChecked;
                        EXPECT_LT(jumpHigh - jumpLow, 0.05f) << "a jump at x " << Feet().x;
                    }
                    inJump = false;
                }
            }
            wasGrounded = grounded;
            lastCamY = camY;
        }
        EXPECT_EQ(floorFaults, 0) << firstFault;
        EXPECT_GE(jumpsChecked, 2);
        if (level == 1) {
            EXPECT_GT(framesOnRaisedGround, 60) << "the run reaches the raised ground";
        }
        Input().ActionRelease(InputState::kActionRight);
    }
}

TEST_F(CameraInLevel, AfterAFallIntoAPitTheViewStaysOnTheLevel) {
    Play(2);  // the first pit is 10 units to the right of the start
    const float standingCamY = camera->transform().Position().y;
    Input().ActionPress(InputState::kActionRight);
    for (int f = 0; f < 60 * 6 && InPlay(); ++f) Frame();
    ASSERT_FALSE(InPlay()) << "the character fell out of the level";
    ASSERT_LT(Feet().y, PlayerController::kKillHeight);
    for (int f = 0; f < 60 * 2; ++f) Frame();  // the revive panel is up; the view holds
    EXPECT_NEAR(camera->transform().Position().y, standingCamY, 0.05f);
    ViewBox v = View();
    EXPECT_LE(v.bannerTop, -kGroundShown) << "the level's ground, two tiles deep, still shows";
    EXPECT_GE(v.top, 0.0f);
}

// Four screen shapes of one height: the view ahead of a running character (from it to the edge
// it runs toward) is at least what 16:9 shows, and the floor stays above the banner.
TEST_F(CameraInLevel, EveryAspectShowsAtLeastTheViewAheadOf16By9) {
    struct Aspect {
        const char* name;
        Vector2 screen;
    };
    float ahead16by9 = 0;
    for (Aspect a : {Aspect{"16:9", {1280, 720}}, {"4:3", {960, 720}}, {"20:9", {1600, 720}},
                     {"1:1", {720, 720}}}) {
        SCOPED_TRACE(a.name);
        Play(0, a.screen);
        Input().ActionPress(InputState::kActionRight);
        for (int f = 0; f < 60; ++f) Frame();  // at full speed and zoomed out, before the pit
        const float ahead = View().right - Feet().x;
        EXPECT_EQ(FloorShown(), "");
        Input().ActionRelease(InputState::kActionRight);
        for (int f = 0; f < 60; ++f) Frame();  // standing: zoomed in again
        EXPECT_EQ(FloorShown(), "");
        const float behind = Feet().x - View().left;
        EXPECT_GT(behind, 1.0f) << "the character stays well inside the view";
        if (a.screen.x == 1280) ahead16by9 = ahead;
        EXPECT_GE(ahead, ahead16by9 - 1e-3f);
    }
}

}  // namespace
}  // namespace lh::test
