// The gameplay scene as shipped takes the background, the sky, the props' tint and the music of
// the selected level's world, headless.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ReplayRun.hpp"
#include "flow/BgSoundController.hpp"
#include "flow/WorldLook.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {
namespace {

// Plays ten frames of the gameplay scene on an otherwise empty recording, once for a level of each
// world, and compares what the scene then shows and plays with that world's expected look. The
// session must have started and stepped to its end before anything is looked up, because the
// checks read the objects of its running engine.
struct WorldCase {
    int level;  // index
    int world;
    const char* background;
    const char* track;
    Color sky;
    Color tint;
};

void PrintTo(const WorldCase& c, std::ostream* os) { *os << "level index " << c.level; }

class WorldLookScene : public ::testing::TestWithParam<WorldCase> {};

TEST_P(WorldLookScene, TakesTheLookAndMusicOfTheLevelsWorld) {
    const WorldCase& c = GetParam();
    Log::SetConsole(false);
    InputRecording still;
    still.frames = 10;
    ReplayMeta meta{"GamePlay", c.level, 5489u, {{"result", "playing"}}};
    ReplaySessionOptions options;
    options.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
    ReplaySession session(still, meta, options);
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    // Step does the work and returns false once the recording is used up, so the body stays empty.
    while (session.Step()) {
    }
    Engine& e = session.engine();

    WorldLook* look = e.FindObjectOfType<WorldLook>(true);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->world(), c.world);
    auto* bg = e.FindIncludingInactive("Main Camera/Background")->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(bg && bg->sprite);
    EXPECT_EQ(bg->sprite->imagePath().filename(), c.background);
    EXPECT_EQ(e.FindIncludingInactive("Main Camera")->GetComponent<Camera>()->backgroundColor, c.sky);
    BgSoundController* music = BgSoundController::Instance();
    ASSERT_NE(music, nullptr);
    auto* source = music->gameObject().GetComponent<AudioSource>();
    ASSERT_TRUE(source && source->clip);
    EXPECT_EQ(source->clip->name(), c.track);
    EXPECT_TRUE(source->isPlaying());

    // The props of the world's level take its tint; coins and the door keep their colours.
    GameObject* root = e.Find("Level" + std::to_string(c.level + 1));
    // Level roots are named from 1 while the case holds an index: index 7 is looked up as
    // "Level8".
    ASSERT_NE(root, nullptr);
    // Counted so that a level without any shaking tile fails instead of passing with nothing
    // compared.
    int tinted = 0;
    for (SpriteRenderer* r : root->GetComponentsInChildren<SpriteRenderer>(true)) {
        if (!r->sprite) continue;
        const std::string& name = r->sprite->name();
        if (name.find("shaking_tile") != std::string::npos) {
            EXPECT_EQ(r->color, c.tint) << name;
            ++tinted;
        }
        // A default Color is what an untinted renderer is expected to hold.
        if (name.find("coin") != std::string::npos) EXPECT_EQ(r->color, Color{}) << name;
    }
    EXPECT_GT(tinted, 0) << "level index " << c.level << " holds shaking tiles";
}

constexpr Color kWhite{1, 1, 1, 1};

// Indices 7 and 8 are neighbours on either side of the border between the first two worlds, so a
// border off by one fails a case. Colours are bytes divided by 255: 0x5d is 93, about 0.365. The
// first world's white tint leaves its props as drawn.
INSTANTIATE_TEST_SUITE_P(
    Shipped, WorldLookScene,
    ::testing::Values(
        WorldCase{7, 0, "background.svg", "music", {0x5d / 255.f, 0xb8 / 255.f, 0xf5 / 255.f, 1},
                  kWhite},
        WorldCase{8, 1, "background_snow.svg", "music_snow",
                  {0x8f / 255.f, 0xb6 / 255.f, 0xde / 255.f, 1},
                  {0xd8 / 255.f, 0xec / 255.f, 1, 1}},
        WorldCase{19, 2, "background_caves.svg", "music_caves",
                  {0x12 / 255.f, 0x0d / 255.f, 0x2e / 255.f, 1},
                  {0xd6 / 255.f, 0xc8 / 255.f, 1, 1}}));

}  // namespace
}  // namespace lh
