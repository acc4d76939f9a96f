/*
 * Starts the real Gallery scene without a window and inspects the characters in it after a few
 * frames. One test walks from each role's Animator through its states and curves to the child
 * parts they name; the other swaps hands through SkinSwapper and reads back which picture the
 * parts then show. The fixture gives each test its own Game, which must have started before a
 * character can be looked up.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Game.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/SkinSwapper.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

// The gallery holds one character per animation role, each wearing another hand.
class CharacterTest : public ::testing::Test {
protected:
    fs::path data =
        fs::temp_directory_path() / ("ledgehop-character-" + std::to_string(::getpid()));
    std::unique_ptr<Game> game;

    void SetUp() override {
        GameConfig config;
        config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = data;
        game = std::make_unique<Game>(config);
        std::string error;
        ASSERT_TRUE(game->Start(std::string("Gallery"), error)) << error;
    }
    void TearDown() override {
        // The game goes first, because its data directory is the folder deleted next.
        game.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    // The part must exist, as a path from the character. A part without a SpriteRenderer or a
    // sprite gives an empty string, which fails the searches below instead of crashing them.
    std::string SpriteOf(GameObject& character, const char* part) {
        auto* r = character.FindChild(part)->GetComponent<SpriteRenderer>();
        return r && r->sprite ? r->sprite->imagePath().generic_string() : "";
    }
};

TEST_F(CharacterTest, NineRolesPlayTheirStatesAndEveryCurveFindsItsPart) {
    const char* roles[] = {"idle",  "run",  "air", "fallen", "ledgelaunch",
                           "climb", "hang", "hit", "won"};
    LogCapture log;
    game->RunHeadless(0.5, std::nullopt);
    for (const char* role : roles) {
        GameObject* o = game->engine().Find(std::string("Role ") + role);
        ASSERT_NE(o, nullptr) << role;
        auto* animator = o->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, role);
        // A character must know all nine states, not just the one it plays, since they are meant
        // to be able to change role.
        for (const char* other : roles) EXPECT_TRUE(animator->HasState(other)) << other;
        // A curve names the part it moves by a path from the character. Renaming or moving a part
        // without changing the clips would leave a path that finds no child, and this reports the
        // state and the path.
        for (const auto& state : animator->controller->states())
            for (const auto& curve : state.clip->curves())
                EXPECT_NE(o->FindChild(curve.path), nullptr) << state.name << ": " << curve.path;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(CharacterTest, AHandReplacesTheSpriteOfEveryPartAndItsBackCopy) {
    game->RunHeadless(0.1, std::nullopt);
    GameObject& c = *game->engine().Find("Role hang");  // wears hand 6
    auto* skin = c.GetComponent<SkinSwapper>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->current(), 6);
    EXPECT_NE(SpriteOf(c, "Skin/torso/head").find("hands/hand_06/head.svg"), std::string::npos);
    skin->Swap(12);
    // The front and the back thigh are separate parts that share one picture, thigh.svg, so a swap
    // has to reach both.
    for (const char* part : {"Skin/torso/thigh_front", "Skin/torso/thigh_back"})
        EXPECT_NE(SpriteOf(c, part).find("hands/hand_12/thigh.svg"), std::string::npos) << part;
    EXPECT_NE(SpriteOf(c, "Skin/torso/upper_arm_back/lower_arm_back").find("hand_12/lower_arm.svg"),
              std::string::npos);
    EXPECT_NE(SpriteOf(c, "Skin/torso/accessory").find("hand_12/accessory.svg"), std::string::npos);
    // The capture starts after the good swap, so the message found below can only come from the
    // bad one.
    LogCapture log;
    skin->Swap(15);  // there are 15 hands, 0 to 14
    EXPECT_TRUE(log.Contains("set 15 does not exist"));
    EXPECT_NE(SpriteOf(c, "Skin/torso/head").find("hand_12/head.svg"), std::string::npos)
        << "a bad set changes nothing";
    // Hand 12 is still worn after the refused swap, so three steps go 13, 14 and then round to 0.
    skin->Next();
    skin->Next();
    skin->Next();
    EXPECT_EQ(skin->current(), 0) << "after the last hand comes the first";
}

}  // namespace
}  // namespace lh
