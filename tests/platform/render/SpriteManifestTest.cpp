/*
 * Loads small SVG images and checks where their pivot, scale and nine-slice border come from: a
 * sidecar next to the image, a manifest in a folder above it, or built-in defaults. Each temporary
 * folder is written first and then read through the Load helper, which returns null with a message
 * on failure. Further checks cover broken manifests, a manifest changed between two loads, and the
 * art in the source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/render/Sprite.hpp"
#include "platform/render/TempAssets.hpp"

namespace lh {
namespace {

// An empty drawing is enough, since only its size of 80 by 40 matters to the expected world size
// below.
constexpr const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="40" viewBox="0 0 80 40"/>)";

std::shared_ptr<Sprite> Load(const std::filesystem::path& path, std::string& error) {
    // Cleared first, so a message found after the call belongs to that call and not to an earlier
    // one.
    error.clear();
    return Sprite::Load(path, error);
}

TEST(SpriteManifest, TheNearestArtManifestSetsPivotScaleAndBorderAndASidecarOverridesIt) {
    TempAssets assets;
    // Keys are image paths relative to the manifest's own folder, so "ui/panel.svg" stands for
    // art/ui/panel.svg.
    assets.Write("art/manifest.json", R"({"pixelsPerUnit": 100, "sprites": {
        "ui/panel.svg": {"size": [80, 40], "pivot": [0.25, 0], "pixelsPerUnit": 50, "nineSlice": 12},
        "hands/hand_03/head.svg": {"pivot": [0.5, 0.1167], "joints": {"neck": [0.5, 0.1]}},
        "level/tnt.svg": {"pivot": [0.5, 0.05]}}})");
    // A folder manifest of another kind (no "sprites") lies between the image and the art one.
    assets.Write("art/hands/hand_03/manifest.json", R"({"hand": 3, "slots": ["head"]})");
    auto panel = assets.Write("art/ui/panel.svg", kSvg);
    auto head = assets.Write("art/hands/hand_03/head.svg", kSvg);
    auto loose = assets.Write("art/ui/unlisted.svg", kSvg);
    auto tnt = assets.Write("art/level/tnt.svg", kSvg);
    // Sets the scale alone. The pivot must still come from the manifest, which shows that the two
    // are merged field by field and not one file replacing the other.
    assets.Write("art/level/tnt.svg.json", R"({"pixelsPerUnit": 64})");

    std::string error;
    auto p = Load(panel, error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->pivot(), (Vector2{0.25f, 0}));
    EXPECT_EQ(p->pixelsPerUnit(), 50);
    EXPECT_EQ(p->border(), (SpriteBorder{12, 12, 12, 12}));
    // Pixels divided by pixels per unit: 80 / 50 = 1.6 and 40 / 50 = 0.8.
    EXPECT_EQ(p->worldSize(), (Vector2{1.6f, 0.8f}));

    // The search must go past hands/hand_03/manifest.json, which has no "sprites", and reach the
    // one in art.
    auto h = Load(head, error);
    ASSERT_TRUE(h) << error;
    EXPECT_EQ(h->pivot(), (Vector2{0.5f, 0.1167f}));
    EXPECT_FALSE(h->border().IsSet());

    auto u = Load(loose, error);
    ASSERT_TRUE(u) << error;
    EXPECT_EQ(u->pivot(), Sprite::kDefaultPivot);
    EXPECT_EQ(u->pixelsPerUnit(), Sprite::kDefaultPixelsPerUnit);

    auto t = Load(tnt, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->pivot(), (Vector2{0.5f, 0.05f}));  // from the manifest
    EXPECT_EQ(t->pixelsPerUnit(), 64);              // from the sidecar
}

TEST(SpriteManifest, ABadManifestOrEntryFailsTheLoadNamingFileAndField) {
    struct Case {
        const char* manifest;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"sprites": [1, 2]})", "\"sprites\" must map image paths"},
        {R"({"sprites": {"a.svg": {"pivot": [0.5]}}})", "\"a.svg\": field \"pivot\""},
        {R"({"sprites": {"a.svg": {"pixelsPerUnit": 0}}})", "field \"pixelsPerUnit\""},
        {R"({"sprites": {"a.svg": {"nineSlice": "wide"}}})", "field \"nineSlice\""},
        {R"({"sprites": {"a.svg": 7}})", "\"a.svg\" must be an object"},
        {R"({"sprites": )", "not valid JSON at line 1, column 13"},
        {R"({"sprites": null})", "\"sprites\" must map image paths"},
        // A manifest of another kind is still checked whole, though none of it is kept.
        {"{\"hand\": 3,\n \"slots\": [}", "not valid JSON at line 2, column 12"},
        {R"([{"sprites": {}}])", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no manifest or image is left over from the one before.
        TempAssets assets;
        auto image = assets.Write("art/a.svg", kSvg);
        assets.Write("art/manifest.json", c.manifest);
        std::string error;
        EXPECT_FALSE(Load(image, error)) << c.manifest;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("manifest.json"), std::string::npos) << error;
    }
}

TEST(SpriteManifest, AnEditedManifestIsReadAgain) {
    TempAssets assets;
    auto image = assets.Write("art/a.svg", kSvg);
    auto manifest =
        assets.Write("art/manifest.json", R"({"sprites": {"a.svg": {"pivot": [0, 0]}}})");
    std::string error;
    ASSERT_EQ(Load(image, error)->pivot(), (Vector2{0, 0})) << error;
    assets.Write("art/manifest.json", R"({"sprites": {"a.svg": {"pivot": [1, 1]}}})");
    // Both texts have the same length, so the file size gives no hint of the change. Moving the
    // time two seconds on makes it visible even where file times are coarse or both writes fall in
    // one tick.
    std::filesystem::last_write_time(
        manifest, std::filesystem::last_write_time(manifest) + std::chrono::seconds(2));
    EXPECT_EQ(Load(image, error)->pivot(), (Vector2{1, 1})) << error;
}

// Reads the art in the source tree, so editing these entries there means updating the numbers
// here.
TEST(SpriteManifest, TheGamesArtCarriesItsPivotsAndBorders) {
    std::filesystem::path art = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets/art";
    std::string error;
    auto panel = Load(art / "ui/panel.svg", error);
    ASSERT_TRUE(panel) << error;
    EXPECT_EQ(panel->border(), (SpriteBorder{40, 40, 40, 40}));
    auto enemy = Load(art / "level/enemy_0.svg", error);
    ASSERT_TRUE(enemy) << error;
    EXPECT_EQ(enemy->pivot(), (Vector2{0.5f, 0.025f}));
    auto shin = Load(art / "hands/hand_07/shin.svg", error);
    ASSERT_TRUE(shin) << error;
    EXPECT_EQ(shin->pivot(), (Vector2{0.3478f, 0.8333f}));
}

}  // namespace
}  // namespace lh
