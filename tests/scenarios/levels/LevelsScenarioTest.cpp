// The levels as shipped: every map object known to the Tiled project, every level reached from
// the level pages and started by its button when its key unlocks it, and Next after the end of
// a world and after the last level, on the real scenes headless.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsTestSupport.hpp"
#include "app/Game.hpp"
#include "flow/LevelPages.hpp"
#include "flow/Main.hpp"
#include "flow/WorldEndPanel.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/input/InputState.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Checks the level data against the code that uses it: map classes and properties against the
// Tiled project and the prefabs, the level list against the level buttons, and stored keys against
// what a tap starts. The tests drive a real Game through GameRun, which enters scenes, steps
// frames and delivers taps and keys; a test has to run frames between an action and the check of
// its outcome. Tests of the shipped data read the assets in place, while those that need a fixed
// layout of worlds run on a temporary copy made by AssetsWith.
const fs::path kAssets = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
constexpr const char* kMenu = "0.Main Menu";
constexpr const char* kGameplay = "GamePlay";
constexpr const char* kMenuPages = "Canvas/Levels";

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

/// The level files of the gameplay scene's list, in order ("levels/level1.tmj").
std::vector<std::string> ListedLevels(const fs::path& assets) {
    const json scene = ReadJson(assets / "scenes/gameplay.json");
    // Main's list refers to scene objects as "@" plus the object's name, so the keys carry the "@"
    // too and a reference is looked up as it stands.
    std::map<std::string, std::string> fileOfRoot;
    std::vector<std::string> refs;
    for (const json& o : scene["objects"]) {
        if (o.contains("level")) fileOfRoot["@" + o["name"].get<std::string>()] = o["level"];
        for (const json& c : o.value("components", json::array()))
            if (c["type"] == "Main")
                for (const json& r : c["fields"]["Levels"]) refs.push_back(r);
    }
    // Resolved only once the whole scene is read, since an object may stand after the component
    // that refers to it. at() throws for a reference without a level file, so a broken list fails
    // the test instead of coming back shorter.
    std::vector<std::string> files;
    for (const std::string& r : refs) files.push_back(fileOfRoot.at(r));
    return files;
}

/// One headless game on `assets` with a data folder of its own.
class GameRun {
public:
    explicit GameRun(const fs::path& assets = kAssets) {
        // Off until ~GameRun, which switches logging on again whatever its state was before.
        Log::SetEnabled(false);
        GameConfig config;
        config.assetsDir = assets;
        // A folder per run keeps the keys one test stores from unlocking levels in the next.
        config.dataDir = m_data.Path();
        game = std::make_unique<Game>(config);
    }
    ~GameRun() { Log::SetEnabled(true); }
    Engine& engine() { return game->engine(); }
    void Frames(long n) { game->RunHeadless(std::nullopt, n); }
    bool In(const char* scene) { return engine().ActiveScene().name == scene; }
    /// Starts at `scene`, or loads it from the running one; runs until its behaviours started.
    void Enter(const char* scene) {
        if (!m_started) {
            std::string error;
            ASSERT_TRUE(game->Start(scene, error)) << error;
            m_started = true;
        } else {
            engine().LoadScene(std::string(scene));
        }
        // Bounded, so a scene that never arrives fails instead of hanging. The check goes by name
        // alone: entering the scene that is already active ends the loop at once, which is why a
        // reload of the same scene is awaited with Reloaded. A fatal failure returns from Enter
        // only, and the calling test goes on.
        for (int i = 0; i < 10 && !In(scene); ++i) Frames(1);
        ASSERT_TRUE(In(scene)) << scene;
        Frames(1);
    }
    /// A press and release on the live button `object`, as the event system delivers one.
    void Tap(GameObject* object) {
        ASSERT_NE(object, nullptr);
        // Tests the parents as well, so a button on a hidden page or in a closed panel counts as
        // out of the player's reach.
        ASSERT_TRUE(object->activeInHierarchy()) << object->Path();
        Button* b = object->GetComponent<Button>();
        ASSERT_TRUE(b && b->Press()) << object->Path();
        b->Release(true);
        Frames(1);
    }
    // The frame between press and release lets the behaviours see the key down; the one after lets
    // them see it up.
    void TapKey(Key key) {
        InputState::Of(engine()).PressKey(key);
        Frames(1);
        InputState::Of(engine()).ReleaseKey(key);
        Frames(1);
    }
    LevelPages& Pages(const char* path = kMenuPages) {
        return *engine().Find(path)->GetComponent<LevelPages>();
    }
    // Looked up on each call, because a reload of the gameplay scene brings a new Main.
    Main& main() { return *engine().FindObjectOfType<Main>(true); }
    /// Wins the running level as the exit door would and presses Next.
    void WinAndNext() {
        main().OnLevelWin();
        Frames(1);
        Tap(engine().Find("GameUI/WinPanel/Window/Next"));
    }
    /// Runs until the gameplay scene has been loaded again (its level controller is new).
    bool Reloaded(const Main* before) {
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            // The scene is tested first because main() dereferences what it finds, and another
            // scene need not hold a Main. `before` is only compared, never dereferenced, as its
            // object may be gone by now.
            if (In(kGameplay) && &main() != before) return true;
        }
        return false;
    }

    std::unique_ptr<Game> game;

private:
    test::TempDir m_data;
    bool m_started = false;
};

/// A copy of the assets whose worlds file is `worlds` and whose level list holds its first
/// `levels` entries, whatever the shipped list holds.
class AssetsWith {
public:
    AssetsWith(const json& worlds, std::size_t levels) {
        fs::copy(kAssets, m_dir.Path() / "assets", fs::copy_options::recursive);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a game reads it.
        std::ofstream(path() / "levels/worlds.json") << worlds.dump();
        json scene = ReadJson(path() / "scenes/gameplay.json");
        // References all the way down, so the erase below edits `scene` itself, which is then
        // written back whole.
        for (json& o : scene["objects"]) {
            if (!o.contains("components")) continue;
            for (json& c : o["components"])
                if (c["type"] == "Main") {
                    json& list = c["fields"]["Levels"];
                    // With `levels` = 3 the indices 0 to 2 stay. The list must hold at least that
                    // many entries, or the iterator would run past its end. Only the list shrinks;
                    // the level objects stay in the scene.
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(levels), list.end());
                }
        }
        std::ofstream(path() / "scenes/gameplay.json") << scene.dump();
    }
    fs::path path() const { return m_dir.Path() / "assets"; }

private:
    test::TempDir m_dir;
};

TEST(ShippedLevels, EveryMapObjectIsKnownToTheTiledProjectAndItsReferencesResolve) {
    const json project = ReadJson(kAssets / "levels/ledgehop.tiled-project");
    std::map<std::string, std::map<std::string, std::string>> members;  // class: name -> type
    std::set<std::string> objectClasses;
    for (const json& t : project["propertyTypes"]) {
        if (t["type"] != "class") continue;
        for (const json& m : t["members"]) members[t["name"]][m["name"]] = m["type"];
        // A class can be declared for several uses. Only those meant for objects are collected
        // here, and each of them must have a prefab further down.
        for (const json& use : t["useAs"])
            if (use == "object") objectClasses.insert(t["name"]);
    }
    ASSERT_TRUE(members.count("TileLayer")) << "the project declares the tile layers' class";

    std::set<std::string> files;
    for (const std::string& f : ListedLevels(kAssets)) files.insert(f);
    // Adds maps that lie in the folder but are on no list. The paths are built in the list's form,
    // so the set merges duplicates; rfind at position 0 is a prefix test that leaves out names
    // such as "fixture_level.tmj".
    for (const auto& entry : fs::directory_iterator(kAssets / "levels"))
        if (entry.path().extension() == ".tmj" &&
            entry.path().filename().string().rfind("fixture", 0) != 0)
            files.insert("levels/" + entry.path().filename().string());
    ASSERT_FALSE(files.empty());

    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const json map = ReadJson(kAssets / file);
        // Gathered over all layers before any check, since a property may refer to an object that
        // comes later or lies on another layer.
        std::set<int> ids;
        for (const json& layer : map["layers"])
            for (const json& o : layer.value("objects", json::array())) ids.insert(o["id"].get<int>());
        auto checkProperties = [&](const json& owner, const std::string& cls, const std::string& where) {
            for (const json& p : owner.value("properties", json::array())) {
                const std::string name = p["name"];
                auto known = members[cls].find(name);
                EXPECT_TRUE(known != members[cls].end())
                    << where << ": property \"" << name << "\" is not declared on class " << cls;
                // EXPECT does not stop the test, so without this the end iterator would be
                // dereferenced below.
                if (known == members[cls].end()) continue;
                // A property written without a type counts as a string.
                EXPECT_EQ(p.value("type", "string"), known->second) << where << ": " << name;
                if (known->second == "object") {
                    // The value is the id of an object in the same map. Tiled stores 0 for a
                    // reference left unset, so that fails here as well.
                    EXPECT_TRUE(ids.count(p["value"].get<int>()))
                        << where << ": " << name << " names no object of the map";
                }
            }
        };
        for (const json& layer : map["layers"]) {
            const std::string layerName = layer.value("name", "");
            if (layer["type"] == "tilelayer") checkProperties(layer, "TileLayer", "layer " + layerName);
            for (const json& o : layer.value("objects", json::array())) {
                // Tiled has used either key for an object's class, depending on its version.
                const std::string cls = o.value("class", o.value("type", ""));
                const std::string where = "object " + std::to_string(o["id"].get<int>()) + " (" + cls + ")";
                EXPECT_TRUE(objectClasses.count(cls)) << where << ": class not declared in the project";
                if (objectClasses.count(cls)) checkProperties(o, cls, where);
            }
        }
    }

    // What the project declares, a map can set: a field of a component on the prefab's root.
    GameRun run;
    const TypeRegistry& registry = run.engine().Registry();
    for (const std::string& cls : objectClasses) {
        SCOPED_TRACE(cls);
        const fs::path prefab = kAssets / "prefabs" / (cls + ".json");
        ASSERT_TRUE(fs::exists(prefab));
        const json root = ReadJson(prefab);
        for (const auto& [name, type] : members[cls]) {
            bool found = false;
            // One component with the field is enough. Types the registry does not know are passed
            // over, so a field found only on such a component counts as missing.
            for (const json& c : root.value("components", json::array()))
                if (const TypeInfo* info = registry.Find(c["type"].get<std::string>())) found = found || info->FindField(name);
            EXPECT_TRUE(found) << "no component of the prefab's root has a field \"" << name << "\"";
        }
    }
}

TEST(ShippedLevels, EveryListedLevelHasAButtonThatStartsItOnceItsKeyUnlocksIt) {
    const std::vector<std::string> levels = ListedLevels(kAssets);
    GameRun run;
    run.Enter(kMenu);
    for (int level = 0; level < static_cast<int>(levels.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1) + " " + levels[level]);
        // Each round after the first begins in the gameplay scene that the round before started.
        if (!run.In(kMenu)) run.Enter(kMenu);
        LevelPages& pages = run.Pages();
        const int page = pages.PageOf(level);
        ASSERT_GE(page, 0) << "on no page";
        // Tap accepts only active buttons, and the buttons of other pages are hidden.
        pages.ShowPage(page);
        // The key carries the 0-based index: "Level1" belongs to the second level. It is written
        // after the menu has loaded and with no frame before the tap, so an unlock has to count at
        // the tap and not just at loading.
        run.engine().prefs().SetInt("Level" + std::to_string(level), 1);
        run.Tap(pages.ButtonOf(level));
        run.Frames(2);
        ASSERT_TRUE(run.In(kGameplay));
        EXPECT_EQ(run.main().ActiveLevelIndex(), level);
        EXPECT_TRUE(run.main().Levels[level]->activeSelf());
    }
}

TEST(LevelPages, ButtonsAreLockedOrUnlockedAsTheStoredKeySays) {
    struct Case {
        const char* what;
        std::optional<int> stored;  // "Level1"; none: absent
        bool unlocked;
    };
    // Only the exact value 1 unlocks: 2 and -1 are non-zero and still leave the level locked.
    const Case cases[] = {
        {"absent", std::nullopt, false}, {"0", 0, false}, {"1", 1, true}, {"2", 2, false}, {"-1", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun run;
        run.Enter("Startup");  // the store is written before the menu reads it
        if (c.stored) run.engine().prefs().SetInt("Level1", *c.stored);
        run.Enter(kMenu);
        GameObject* button = run.Pages().ButtonOf(1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetChild(LevelPages::kUnlockedChild)->activeSelf(), c.unlocked);
        EXPECT_TRUE(run.Pages().ButtonOf(0)->GetChild(LevelPages::kUnlockedChild)->activeSelf())
            << "level 1 is always unlocked";
        // Locked buttons are tapped too, and Tap demands that they accept the press. The lock
        // therefore shows in the scene not changing, not in a dead button.
        run.Tap(button);
        run.Frames(2);
        EXPECT_EQ(run.In(kGameplay), c.unlocked);
        if (c.unlocked) {
            EXPECT_EQ(GameManager::Instance().LevelSelected, 1);
        }
    }
}

// "first" counts from 1: Hills covers levels 1 to 2, indices 0 and 1, and Caves starts at level 3,
// index 2. Caves declares six levels, but a list cut to three leaves it one.
const json kTwoWorlds = {{"worlds",
                          {{{"name", "Hills"}, {"first", 1}, {"count", 2}},
                           {{"name", "Caves"}, {"first", 3}, {"count", 6}}}}};

TEST(LevelPages, PagesTurnByTheirButtonsAndByQAndEAndOpenAtTheCurrentLevel) {
    AssetsWith assets(kTwoWorlds, 3);
    GameRun run(assets.path());
    run.Enter("Startup");
    // An index again: 2 is the third level, the only listed one of Caves, hence page 1 counted
    // from 0 and "2/2" in the title.
    run.engine().prefs().SetInt("Level", 2);
    run.Enter("LevelSelection");
    LevelPages& pages = run.Pages("Canvas/Board");
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.page(), 1) << "the page of the stored current level";
    // ButtonOf also returns the buttons of hidden pages; the page on show is told by which of them
    // are active.
    EXPECT_TRUE(pages.ButtonOf(2)->activeSelf());
    EXPECT_FALSE(pages.ButtonOf(0)->activeSelf());
    EXPECT_EQ(pages.title->text, "Caves  2/2");
    run.TapKey(Key::Q);
    EXPECT_EQ(pages.page(), 0);
    EXPECT_TRUE(pages.ButtonOf(0)->activeSelf() && pages.ButtonOf(1)->activeSelf());
    run.TapKey(Key::E);
    EXPECT_EQ(pages.page(), 1);
    run.Tap(run.engine().Find("Canvas/Board/Next"));
    EXPECT_EQ(pages.page(), 0) << "past the last page comes the first";
}

TEST(WorldEnd, NextAfterAWorldShowsItsScreenThenTheNextWorldAndAfterTheLastTheEndingThenLevel1) {
    AssetsWith assets(kTwoWorlds, 3);  // Hills: levels 1-2; Caves: level 3 of its 6
    GameRun run(assets.path());
    run.Enter("Startup");
    // Set before the gameplay scene loads, which starts the level selected here: index 1, the last
    // of Hills.
    GameManager::Instance().LevelSelected = 1;
    run.Enter(kGameplay);
    // The store belongs to the engine, so this reference is kept across the reloads, unlike Main.
    PreferenceStore& prefs = run.engine().prefs();

    // The last level of Hills: its screen, and no load until Continue.
    const Main* before = &run.main();
    run.WinAndNext();
    WorldEndPanel* complete = run.main().worldcomplete.Get();
    ASSERT_NE(complete, nullptr);
    EXPECT_TRUE(complete->IsOpen());
    EXPECT_FALSE(run.engine().FindIncludingInactive("GameUI/WinPanel")->activeSelf());
    EXPECT_EQ(complete->title->text, "Hills");
    EXPECT_NE(complete->message->text.find("Next: Caves"), std::string::npos) << complete->message->text;
    // Progress is already stored while the screen is still open: the current level is index 2, and
    // its key is set.
    EXPECT_EQ(prefs.GetInt("Level"), 2);
    EXPECT_EQ(prefs.GetInt("Level2"), 1);
    run.Frames(30);
    EXPECT_EQ(&run.main(), before) << "the scene waits for Continue";
    run.Tap(run.engine().Find("GameUI/WorldComplete/Window/Continue"));
    ASSERT_TRUE(run.Reloaded(before));
    EXPECT_EQ(run.main().ActiveLevelIndex(), 2);

    // The last level of the list: the ending, reached with the keyboard, then level 1.
    before = &run.main();
    // Index 2 ends the list although Caves declares more levels, so the list decides when the
    // ending comes, and it opens in place of the world's screen.
    run.WinAndNext();
    WorldEndPanel* ending = run.main().ending.Get();
    ASSERT_TRUE(ending && ending->IsOpen());
    EXPECT_FALSE(run.main().worldcomplete->IsOpen());
    EXPECT_EQ(ending->headline->text, "The End");
    // The current level is back at index 0 before Continue is pressed.
    EXPECT_EQ(prefs.GetInt("Level"), 0);
    run.TapKey(Key::Return);  // the focus waits on Continue
    ASSERT_TRUE(run.Reloaded(before));
    EXPECT_EQ(run.main().ActiveLevelIndex(), 0);
}

}  // namespace
}  // namespace lh
