// Levels made in Tiled: tiles become sprites and a few merged colliders, objects become prefab
// instances with their properties as fields and references.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

// Loads Tiled maps through SceneLoader into a headless scene and inspects the objects that come
// out. The fixture registers the component types, names the layers and opens a scene; Load then
// builds a root called "Level" from a map and returns an error text that is empty on success.
// Marker gives map properties somewhere to land, with a number, a string, a reference, a list of
// references and a colour. Good maps are checked by position, collider shape and field value,
// broken ones by the fragments of their error and by the absence of a root. The last tests cover
// roots that load inactive and build their map on activation.
class Marker : public Behaviour {
public:
    int value = 0;
    std::string label;
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> items;
    Color tint;
};

const fs::path kAssets = fs::path(LEDGEHOP_SOURCE_DIR) / "tests/platform/tiled/fixtures/assets";

class TiledLevelTest : public ::testing::Test {
protected:
    // Types are registered by name before anything is loaded, since prefabs and map properties
    // refer to them and their fields by these names. A new Marker field has to be added to this
    // list before a map can set it.
    TiledLevelTest() : engine(Options()) {
        RegisterPhysicsTypes(engine.Registry());
        RegisterRenderTypes(engine);
        engine.Registry()
            .Register<Marker>("Marker")
            .Field("value", &Marker::value)
            .Field("label", &Marker::label)
            .Field("target", &Marker::target)
            .Field("items", &Marker::items)
            .Field("tint", &Marker::tint);
        // The tests compare layer() with these numbers, 8 for ground tiles and 11 for coins, so
        // name and index have to stay paired.
        engine.Layers().SetName(8, "Ground");
        engine.Layers().SetName(11, "Trigger");
        engine.NewScene("Test");
    }
    static Engine::Options Options() {
        Engine::Options o;
        o.assetsDir = kAssets;
        return o;
    }
    std::string Load(const std::string& map) {
        // The root sits at x = 10, so world positions in the tests are 10 to the right of map
        // positions, while collider offsets stay in map units.
        return SceneLoader::Of(engine).BuildObjects(
            nlohmann::json::array({{{"name", "Level"}, {"position", {10, 0, 0}}, {"level", map}}}),
            "test");
    }
    Engine engine;
};

TEST_F(TiledLevelTest, TilesBecomeSpritesAndMergedColliders) {
    ASSERT_EQ(Load("levels/test.tmj"), "");
    GameObject* ground = engine.FindIncludingInactive("Level/Ground");
    ASSERT_NE(ground, nullptr);
    // 9 solid tiles and one decoration; the flipped tile keeps its flag.
    EXPECT_EQ(ground->GetComponentsInChildren<SpriteRenderer>().size(), 10u);
    GameObject* flipped = ground->FindChild("tile 5,2");
    ASSERT_NE(flipped, nullptr);
    EXPECT_TRUE(flipped->GetComponent<SpriteRenderer>()->flipX);
    // The name gives column 5 and row 2 counted from the top. Tiles are one unit wide and y points
    // up, so the centre is 10 + 5 + 0.5 = 15.5 and, in a map of 4 rows, 4 - 2 - 0.5 = 1.5.
    EXPECT_EQ(flipped->transform().Position(), (Vector3{15.5f, 1.5f, 0}));
    EXPECT_EQ(flipped->tag(), "Floor");
    EXPECT_EQ(flipped->layer(), 8);

    // Rows 2 and 3 (from the top) of a 4-row map: runs 0-1 and 4-5 on row 2, 0-2 and 4-5 on
    // row 3; the two 4-5 runs stack into one 2x2 box.
    auto boxes = ground->FindChild("Colliders")->GetComponents<BoxCollider2D>();
    ASSERT_EQ(boxes.size(), 3u);
    struct Expect { Vector2 size, offset; };
    // Offsets are box centres measured from the map's lower left corner. The 4-5 runs cover x 4 to
    // 6 and y 0 to 2, which gives size 2x2 and centre (5, 1). Runs 0-1 and 0-2 differ in width and
    // stay apart. The comparison goes by index, so the order matters too: from the top row down,
    // then from left to right.
    const Expect expected[] = {{{2, 1}, {1, 1.5f}}, {{2, 2}, {5, 1}}, {{3, 1}, {1.5f, 0.5f}}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i]->size(), expected[i].size) << i;
        EXPECT_EQ(boxes[i]->offset(), expected[i].offset) << i;
    }
    // A query over the seam of row 3's run finds one merged collider, not one per tile.
    unsigned ground8 = 1u << 8;
    // World x = 11 is where tiles 0 and 1 of the bottom row meet. The circle spans y 0.3 to 0.7,
    // so it stays clear of the box above, which starts at y = 1; one hit therefore means one box
    // across the seam.
    EXPECT_EQ(Physics2D::OverlapCircleAll({11.0f, 0.5f}, 0.2f, LayerMask(ground8)).size(), 1u);
}

TEST_F(TiledLevelTest, ObjectsBecomePrefabInstancesWithTheirProperties) {
    ASSERT_EQ(Load("levels/test.tmj"), "");
    // The lookups include inactive objects because "coin (3)" is switched off in the map, as
    // checked below, and a search among active objects would miss it.
    GameObject* coin = engine.FindIncludingInactive("Level/Items/coin (1)");
    GameObject* door = engine.FindIncludingInactive("Level/Items/DoorComplete");
    GameObject* point = engine.FindIncludingInactive("Level/Items/coin (3)");
    ASSERT_TRUE(coin && door && point);
    // Centre of the 32 px box at (64, 64) in a 4x32 px tall map, then the root's x of 10.
    EXPECT_EQ(coin->transform().Position(), (Vector3{12.5f, 1.5f, 0}));
    EXPECT_EQ(coin->transform().LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(coin->tag(), "Coin");
    EXPECT_EQ(coin->layer(), 11);
    EXPECT_EQ(door->transform().LocalScale(), (Vector3{2, 1, 1}));
    EXPECT_EQ(door->tag(), "Exit");
    // Half a unit from the left and top edges of the map: 10 + 0.5 and 4 - 0.5.
    EXPECT_EQ(point->transform().Position(), (Vector3{10.5f, 3.5f, 0}));
    EXPECT_FALSE(point->activeSelf());

    Marker* m = door->GetComponent<Marker>();
    EXPECT_EQ(m->value, 5);
    EXPECT_EQ(m->label, "exit");
    // References must lead to the very instances created from the map, so pointers are compared.
    // The second list entry shows that an inactive object can be referred to as well.
    EXPECT_EQ(m->target.Get(), coin);
    ASSERT_EQ(m->items.size(), 2u);
    EXPECT_EQ(m->items[0].Get(), coin);
    EXPECT_EQ(m->items[1].Get(), point);
    // Channels are bytes divided by 255, so 0x10 becomes 16 / 255, about 0.063. Alpha is 1.
    EXPECT_EQ(m->tint, (Color{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1}));
}

TEST_F(TiledLevelTest, BrokenMapsFailNamingFileLayerObjectAndProperty) {
    // Broken maps go into a copy of the fixture assets, never into the source tree.
    const fs::path copy = fs::temp_directory_path() / ("ledgehop-tiled-" + std::to_string(::getpid()));
    // The process id keeps test processes that run at the same time apart. Clearing the folder
    // first removes leftovers of an earlier process that had the same id.
    fs::remove_all(copy);
    fs::copy(kAssets, copy, fs::copy_options::recursive);
    engine.SetAssetsDir(copy);
    const fs::path dir = copy / "levels";
    // Wraps the given layers in a map of 2 x 1 tiles. The file is closed when the statement ends,
    // so Load sees all of it.
    auto write = [&](const std::string& name, const std::string& layers) {
        std::ofstream(dir / name)
            << R"({"width": 2, "height": 1, "tilewidth": 32, "tileheight": 32,)"
            << R"( "tilesets": [{"firstgid": 1, "source": "tiles.tsj"}], "layers": [)" << layers
            << "]}";
    };
    struct Case {
        std::string file, layers;
        std::vector<std::string> fragments;
    };
    // Left open on purpose of the cases below: each one that uses it adds its objects and then
    // "]}" to close the list and the group.
    const std::string obj = R"({"type": "objectgroup", "name": "Items", "objects": [)";
    // Several numbers sit where unchecked arithmetic would go wrong. 65536 x 65536 is 4294967296,
    // which wraps to 0 in 32 bits, so the full product must appear in the error. The size -2 x -1
    // multiplies to 2, exactly the number of tiles given, so the signs need a check of their own.
    // The offset 3000000000 is above the int limit of 2147483647.
    const std::vector<Case> cases = {
        {"bad_class.tmj", obj + R"({"id": 7, "class": "ghost", "x": 0, "y": 0}]})",
         {"bad_class.tmj", "Items", "object 7", "ghost"}},
        {"bad_property.tmj",
         obj + R"({"id": 4, "class": "coin", "properties": [{"name": "speed", "value": 1}]}]})",
         {"bad_property.tmj", "Items", "object 4", "\"speed\""}},
        {"bad_reference.tmj",
         obj + R"({"id": 4, "class": "coin", "properties": [{"name": "target", "type": "object", "value": 99}]}]})",
         {"bad_reference.tmj", "object 4", "\"target\"", "99"}},
        {"bad_kind.tmj",
         obj + R"({"id": 5, "class": "coin", "properties": [{"name": "value", "value": "many"}]}]})",
         {"bad_kind.tmj", "Items/coin", "value", "whole number"}},
        {"bad_tile.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 2, "height": 1, "data": [1, 9]})",
         {"bad_tile.tmj", "Ground", "tile 9"}},
        {"bad_encoding.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 2, "height": 1, "encoding": "base64", "data": "AAAA"})",
         {"bad_encoding.tmj", "Ground", "CSV"}},
        // Values the JSON library would have thrown on, or that overflowed, each named.
        {"name_number.tmj", R"({"type": "tilelayer", "name": 5, "width": 2, "height": 1, "data": [1, 1]})",
         {"name_number.tmj", "layer \"#0\"", "\"name\" must be a string, found 5"}},
        {"tile_float.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 2, "height": 1, "data": [1, 1e20]})",
         {"Ground", "column 1, row 0", "tile id", "1e+20"}},
        {"tile_negative.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 2, "height": 1, "data": [-1, 1]})",
         {"Ground", "column 0, row 0", "tile id", "-1"}},
        {"tile_string.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 2, "height": 1, "data": ["1", 1]})",
         {"Ground", "column 0, row 0", "\"1\""}},
        {"huge_offset.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 2, "height": 1, "x": 3000000000, "data": [1, 1]})",
         {"Ground", "\"x\" 3000000000 is outside"}},
        {"huge_size.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 65536, "height": 65536, "data": [1, 1]})",
         {"Ground", "65536 x 65536 = 4294967296 expected"}},
        {"negative_size.tmj", R"({"type": "tilelayer", "name": "Ground", "width": -2, "height": -1, "data": [1, 1]})",
         {"Ground", "negative size (-2 x -1)"}},
        {"id_string.tmj", obj + R"({"id": "7", "class": "coin"}]})",
         {"Items", "object #0", "\"id\" must be a whole number"}},
        {"id_twice.tmj", obj + R"({"id": 3, "class": "coin"}, {"id": 3, "class": "coin"}]})",
         {"Items", "object id 3 is used twice"}},
        {"far_object.tmj", obj + R"({"id": 4, "class": "coin", "x": 1e300, "y": 0}]})",
         {"Items", "object 4", "\"x\"", "too large"}},
        {"huge_index.tmj",
         obj + R"({"id": 4, "class": "coin", "properties": [{"name": "items[99999999999]", "type": "object", "value": 4}]}]})",
         {"object 4", "\"items[99999999999]\"", "list index"}},
        {"class_number.tmj", obj + R"({"id": 4, "class": 12}]})", {"object #0", "\"class\" must be a string"}},
        {"file_number.tmj",
         obj + R"({"id": 4, "class": "coin", "properties": [{"name": "label", "type": "file", "value": 3}]}]})",
         {"object 4", "\"label\"", "a file property holds a path"}},
    };
    for (const Case& c : cases) {
        write(c.file, c.layers);
        std::string error = Load("levels/" + c.file);
        fs::remove(dir / c.file);
        for (const std::string& f : c.fragments)
            EXPECT_NE(error.find(f), std::string::npos) << c.file << " lacks " << f << ": " << error;
        // A failed load must leave no half-built root behind. The next case relies on this too,
        // since it looks for the same name.
        EXPECT_EQ(engine.FindIncludingInactive("Level"), nullptr) << c.file;
    }
    // An offset at the end of int places tiles far away, without overflow.
    write("far_layer.tmj", R"({"type": "tilelayer", "name": "Ground", "width": 2, "height": 1, "x": 2147483647, "data": [1, 1]})");
    ASSERT_EQ(Load("levels/far_layer.tmj"), "");
    GameObject* far = engine.FindIncludingInactive("Level/Ground/tile 1,0");
    ASSERT_NE(far, nullptr);
    // The offset 2147483647 plus column 1 is 2147483648, one more than an int holds, so the sum
    // has to be made in a wider type. Floats of this size are 256 apart, so the half unit to the
    // tile's centre disappears. The tile's name keeps its column within the layer, without the
    // offset.
    EXPECT_FLOAT_EQ(far->transform().LocalPosition().x, 2147483648.0f);
    engine.Destroy(*engine.FindIncludingInactive("Level"));
    engine.Tick(1.0f / 60.0f);
    // Broken map text says where, and a FIFO in the folder is refused at once.
    std::ofstream(dir / "malformed.tmj") << "{\n  \"width\": 2,\n  \"height\": ,\n}";
    EXPECT_NE(Load("levels/malformed.tmj").find("line 3, column 13"), std::string::npos);
    // Opening a FIFO for reading waits until someone writes to it. The loader has to look at the
    // file type before it opens the path, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.tmj").c_str(), 0600), 0);
    EXPECT_NE(Load("levels/pipe.tmj").find("not a regular file"), std::string::npos);
    EXPECT_NE(Load("../outside.tmj").find("leaves the assets folder"), std::string::npos);
    EXPECT_NE(Load("levels/missing.tmj").find("missing.tmj"), std::string::npos);
    fs::remove_all(copy);
}

// A level root left inactive builds its map when it is first activated (under a child "Map"),
// once; a map that cannot be built then is logged naming it and leaves the root empty.
std::string LoadInactive(Engine& engine, const std::string& map) {
    return SceneLoader::Of(engine).BuildObjects(
        nlohmann::json::array({{{"name", "Level"}, {"active", false}, {"level", map}}}), "test");
}

std::size_t DeferredSprites(Engine& engine) {
    // Inactive children are counted as well, so the number can be compared whether the root is on
    // or off. The root itself must exist.
    return engine.FindIncludingInactive("Level")->GetComponentsInChildren<SpriteRenderer>(true).size();
}

TEST_F(TiledLevelTest, AnInactiveRootBuildsItsMapWhenFirstActivated) {
    ASSERT_EQ(LoadInactive(engine, "levels/test.tmj"), "");
    EXPECT_EQ(DeferredSprites(engine), 0u) << "nothing of the map before the root is activated";
    engine.FindIncludingInactive("Level")->SetActive(true);
    ASSERT_NE(engine.Find("Level/Map/Ground"), nullptr);
    const std::size_t built = DeferredSprites(engine);
    // The same 10 sprites as when the map is loaded directly: 9 solid tiles and one decoration.
    EXPECT_EQ(built, 10u);
    // Off and on again: the map is built once.
    engine.FindIncludingInactive("Level")->SetActive(false);
    engine.FindIncludingInactive("Level")->SetActive(true);
    EXPECT_EQ(DeferredSprites(engine), built);
}

TEST_F(TiledLevelTest, AMapThatCannotBeBuiltIsLoggedNamingItWhenActivated) {
    // Capturing starts before the root is activated, since that is when the map is read and the
    // error logged.
    LogCapture log;
    // Loading succeeds although the map does not exist, because an inactive root does not read it
    // yet. The returned text therefore cannot report this failure; the log does.
    ASSERT_EQ(LoadInactive(engine, "levels/missing.tmj"), "");
    engine.FindIncludingInactive("Level")->SetActive(true);
    EXPECT_EQ(DeferredSprites(engine), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("levels/missing.tmj"));
}

}  // namespace
}  // namespace lh
