/*
 * Checks how a character's body parts get their sprites from numbered hand sets: by the selected
 * hand, by a pickup's own index, or at random in the menu. Character() writes the scene JSON for a
 * three-part figure and Hand() the short sprite name expected on a part, so a test builds, runs a
 * frame and compares names. Two further tests use broken input to separate the faults that stop
 * the scene from being built from those that show only when a hand is worn.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "MenuTestWorld.hpp"
#include "ads/AdsTestSupport.hpp"
#include "flow/characterchange.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Log.hpp"

namespace lh::test {
namespace {

// A character of two body parts, the second drawn twice (front and back), dressed from the
// real hand art; `fields` adds to the characterchange fields.
nlohmann::json Character(const std::string& name, int sets, nlohmann::json fields = {}) {
    // Each set lists head first and shin second, and body1 and body2 line up with it by index.
    // Item 1 therefore dresses shinFront and shinBack, while the null at index 0 of body2 says the
    // head has no second drawing.
    nlohmann::json characters = nlohmann::json::array();
    for (int h = 0; h < sets; ++h) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "art/hands/hand_%02d/", h);
        characters.push_back({{"items", {std::string(folder) + "head.svg", std::string(folder) + "shin.svg"}}});
    }
    nlohmann::json cc = {{"characters", characters},
                         {"body1", {"@./head", "@./shinFront"}},
                         {"body2", {nullptr, "@./shinBack"}}};
    // Merged last, so a caller's field replaces one of the same name. Left out, `fields` is a null
    // value and the loop runs zero times.
    for (auto& [k, v] : fields.items()) cc[k] = v;
    auto part = [](const char* n) {
        return nlohmann::json{{"name", n}, {"components", {{{"type", "SpriteRenderer"}}}}};
    };
    return {{"name", name},
            {"components", {{{"type", "characterchange"}, {"fields", cc}}}},
            {"children", {part("head"), part("shinFront"), part("shinBack")}}};
}

// Gives the form SpriteOf reports, the last folder and the file: Hand(2, "head.svg") is
// "hand_02/head.svg".
std::string Hand(int h, const char* part) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "hand_%02d/%s", h, part);
    return buf;
}

TEST(characterchange, SwapDressesBothListsAndRefusesAMissingOrShortSet) {
    FlowWorld world;
    world.Build("GamePlay", nlohmann::json::array({Character("Hero", 3)}));
    // Must be set before the first frame, because that is when the character dresses itself in the
    // selected hand.
    GameManager::Instance().HandSelected = 2;
    world.Frames(1);
    GameObject& hero = *world.engine->Find("Hero");
    EXPECT_EQ(SpriteOf(hero, "head"), Hand(2, "head.svg"));
    EXPECT_EQ(SpriteOf(hero, "shinFront"), Hand(2, "shin.svg"));
    EXPECT_EQ(SpriteOf(hero, "shinBack"), Hand(2, "shin.svg"));

    auto* cc = hero.GetComponent<characterchange>();
    cc->swap(1);
    EXPECT_EQ(SpriteOf(hero, "shinBack"), Hand(1, "shin.svg"));
    // With three sets the valid numbers are 0 to 2, so this tries one past the end and the next
    // line one before the start.
    cc->swap(3);   // no such hand
    cc->swap(-1);
    // Set 0 keeps its head but loses its shin, one sprite for two parts. The swap must be refused
    // as a whole: even the head, for which a sprite exists, stays at hand 1.
    cc->characters[0].items.pop_back();
    cc->swap(0);   // fewer sprites than parts
    EXPECT_EQ(SpriteOf(hero, "head"), Hand(1, "head.svg"));
    EXPECT_EQ(SpriteOf(hero, "shinBack"), Hand(1, "shin.svg"));
}

TEST(characterchange, APickupOfAnOwnedHandRemovesItselfBeforeTheFirstFrame) {
    FlowWorld world;
    // The key is "Hand" followed by the pickup's index, so this marks index 2 as owned and leaves
    // index 3 on offer.
    world.engine->prefs().SetInt("Hand2", 1);
    world.Build("GamePlay", nlohmann::json::array({
        Character("Owned", 4, {{"ispick", true}, {"index", 2}}),
        Character("Offered", 4, {{"ispick", true}, {"index", 3}})}));
    world.Frames(1);
    EXPECT_EQ(world.engine->Find("Owned"), nullptr);
    ASSERT_NE(world.engine->Find("Offered"), nullptr);
    EXPECT_EQ(SpriteOf(*world.engine->Find("Offered"), "head"), Hand(3, "head.svg"));
}

TEST(characterchange, AMenuCharacterWearsARandomHandButNeverHandZero) {
    FlowWorld world;
    nlohmann::json crowd = nlohmann::json::array();
    // Fifteen sets make hands 0 to 14. If hand 0 were as likely as the others, 60 characters would
    // all miss it in only about 1.6% of runs, since (14/15)^60 is roughly 0.016.
    for (int i = 0; i < 60; ++i) crowd.push_back(Character("M" + std::to_string(i), 15, {{"ismenu", true}}));
    world.Build("0.Main Menu", crowd);
    world.Frames(1);
    std::set<std::string> worn;
    for (int i = 0; i < 60; ++i) worn.insert(SpriteOf(*world.engine->Find("M" + std::to_string(i)), "head"));
    EXPECT_FALSE(worn.contains(Hand(0, "head.svg")));
    EXPECT_GT(worn.size(), 5u);
    // Comparing as text works because the numbers are padded to two digits: "hand_09" sorts before
    // "hand_14", which "hand_9" would not.
    for (const std::string& s : worn) EXPECT_LE(s, Hand(14, "head.svg"));
}

TEST(characterchange, AHandsSpritesLoadWhenFirstWornAndOneThatDoesNotIsReportedThen) {
    // On assets of the test's own: hand 0 of real art, hand 1 with a head that is no image,
    // hand 2 with a head that links out of the assets folder.
    TempDir assets;
    for (const char* hand : {"a", "b", "c"})
        std::filesystem::create_directories(assets.Path() / "art" / hand);
    const auto real = AssetsDir() / "art/hands/hand_00";
    std::filesystem::copy_file(real / "head.svg", assets.Path() / "art/a/head.svg");
    std::filesystem::copy_file(real / "shin.svg", assets.Path() / "art/a/shin.svg");
    std::filesystem::copy_file(real / "shin.svg", assets.Path() / "art/b/shin.svg");
    std::ofstream(assets.Path() / "art/b/head.svg") << "not an image";
    std::filesystem::create_symlink(real / "head.svg", assets.Path() / "art/c/head.svg");
    Engine::Options options;
    options.assetsDir = assets.Path();
    Engine engine(std::move(options));
    RegisterAllTypes(engine);
    nlohmann::json hero = Character("Hero", 0);
    // Replaces the empty list that Character("Hero", 0) produced. The last shin path passes
    // through ".." but ends inside the assets folder, so in that set only the linked head is at
    // fault.
    hero["components"][0]["fields"]["characters"] = {
        {{"items", {"art/a/head.svg", "art/a/shin.svg"}}},
        {{"items", {"art/b/head.svg", "art/b/shin.svg"}}},
        {{"items", {"art/c/head.svg", "art/c/../a/shin.svg"}}}};
    engine.NewScene("GamePlay");
    // The empty string means success: the bad image and the link do not stop the build, as they
    // come to light when the hand is worn.
    ASSERT_EQ(SceneLoader::Of(engine).BuildObjects(nlohmann::json::array({hero}), "test"), "");
    GameManager::Instance().HandSelected = 0;
    engine.Run(1);
    GameObject& o = *engine.Find("Hero");
    EXPECT_EQ(SpriteOf(o, "head"), "a/head.svg");
    auto* cc = o.GetComponent<characterchange>();
    // The slots exist before their sprites are loaded, so the set's size is known while both
    // entries are still null.
    EXPECT_EQ(cc->characters[1].items, (std::vector<std::shared_ptr<Sprite>>{nullptr, nullptr}));

    LogCapture log;
    cc->swap(1);
    EXPECT_TRUE(log.Contains("Hero")) << testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("art/b/head.svg")) << testing::PrintToString(log.Lines());
    // Hand 1 has a good shin, yet neither part changes: a hand is worn completely or not at all.
    EXPECT_EQ(SpriteOf(o, "head"), "a/head.svg");
    EXPECT_EQ(SpriteOf(o, "shinBack"), "a/shin.svg");
    // Drops the lines of the first refusal, so the next check can only be met by swap(2).
    log.Clear();
    cc->swap(2);
    EXPECT_TRUE(log.Contains("leaves the assets folder")) << testing::PrintToString(log.Lines());
    EXPECT_EQ(SpriteOf(o, "head"), "a/head.svg");

    // Mended on disk, the hand is read again at the next wear.
    std::filesystem::copy_file(real / "head.svg", assets.Path() / "art/b/head.svg",
                               std::filesystem::copy_options::overwrite_existing);
    // The earlier failure must not be remembered, or the repaired file would go unnoticed until
    // the scene was built anew.
    cc->swap(1);
    EXPECT_EQ(SpriteOf(o, "head"), "b/head.svg");
    EXPECT_EQ(SpriteOf(o, "shinBack"), "b/shin.svg");
}

TEST(characterchange, AMalformedSpriteSetFailsTheSceneNamingTheField) {
    struct Case {
        const char* what;
        nlohmann::json set;
        const char* message;
    };
    // These faults are found while the scene is built, from the shape of the JSON and the path
    // alone. A missing file belongs here, unlike a file that exists but holds no image, which the
    // test above meets only at the swap.
    const std::vector<Case> cases = {
        {"unknown key", {{"items", nlohmann::json::array()}, {"sprites", 1}}, "sprites"},
        {"no items", nlohmann::json::object(), "items"},
        {"a number", 5, "sprite set"},
        {"missing sprite", {{"items", {"art/hands/hand_00/nothing.svg"}}}, "nothing.svg"},
        {"outside the assets", {{"items", {"../outside.svg"}}}, "leaves the assets folder"},
        {"absolute", {{"items", {"/etc/hostname"}}}, "must be relative"},
        {"a folder", {{"items", {"art/hands/hand_00"}}}, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlowWorld world;
        nlohmann::json o = Character("Bad", 1);
        o["components"][0]["fields"]["characters"] = {c.set};
        std::string error = SceneLoader::Of(*world.engine).BuildObjects(nlohmann::json::array({o}), "bad.json");
        // BuildObjects reports through its returned text, which must name both the cause and, in
        // the next check, the field it sits in.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("characters"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lh::test
