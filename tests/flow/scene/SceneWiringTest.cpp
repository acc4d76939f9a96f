// Every operation the menus, the settings panel, the level controller and the sound player offer
// to scenes is bound by some shipped scene, every scene helper is placed in one, and every clip
// of the sound player is heard somewhere; what is deliberately left out is listed below with
// the reason. The scenes are loaded through the game's own loader, prefabs and levels included.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ads/AdsTestSupport.hpp"
#include "ads/RewardedAdAdapter.hpp"
#include "app/Game.hpp"
#include "flow/ShowEvents.hpp"
#include "flow/SoundManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Button.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

/// An operation by type and registered method name.
using Operation = std::pair<std::string, std::string>;

// The behaviours of the level controller, the menu and shop, the settings panel, the sound
// player, the scene helpers and the analytics hooks: each must be placed in a shipped scene.
const std::vector<std::string> kFlowTypes = {
    "Main",         "timer",         "MainMenu",  "RewardedVideoAdCaller", "ShopHand",
    "characterchange", "SettingPopup", "SoundManager", "BgSoundController", "Loading",
    "LevelSelect",  "chkram",        "smalldevice", "dontDestroyLoad",   "rateus",
    "ForBigBanner", "Analytics",     "firebasecall"};

// Registered methods that code calls, not a scene: the caller is named.
const std::map<Operation, const char*> kCalledByCode = {
    {{"Main", "OnCoins"}, "PlayerController, per coin"},
    {{"Main", "OnLevelFail"}, "PlayerController, at a death"},
    {{"Main", "OnLevelWin"}, "PlayerController, at the exit door"},
    {{"Main", "foradmob"}, "the reward callback of WatchRewardedVideo"},
    {{"Main", "LevelSelect"}, "OnLoadNext"},
    {{"Main", "checkclick"}, "the delayed call of WatchRewardedVideo"},
    {{"timer", "Tick"}, "its own delayed call"},
    {{"RewardedVideoAdCaller", "WatchRewardedVideo"}, "OnSelectionBtn of MainMenu"},
    {{"RewardedVideoAdCaller", "VideoWatches"}, "the reward callback of WatchRewardedVideo"},
    {{"RewardedVideoAdCaller", "ClickOff"}, "the delayed call of WatchRewardedVideo"},
    {{"characterchange", "swap"}, "MainMenu and Main"},
    {{"SettingPopup", "soundbgmon"}, "Main, on the next level and a retry"},
    {{"SettingPopup", "soundbgmoff"}, "the revive countdown running out"},
    {{"SettingPopup", "waitingforSound"}, "the delayed call of SelectionScene"},
    {{"SettingPopup", "waitingforSound2"}, "the delayed call of nextforload"},
    {{"SoundManager", "PlayLoop"}, "PlayerController, when a run button goes down"},
    {{"SoundManager", "StopLoop"}, "PlayerController, when a run button goes up"},
    {{"Loading", "LoadNext"}, "its own delayed call"},
    {{"chkram", "seton"}, "its own delayed call"},
    {{"Analytics", "AbTest"}, "its own first frame and delayed retries"},
};

// What no shipped scene binds or places, on purpose.
const std::map<Operation, const char*> kUnwired = {
    {{"MainMenu", "onaccept"},
     "the menu has no policy pop-up: its Policy button opens the kit's policy page, and as "
     "nothing reads \"policy\" a pop-up could not tell the first Play from later ones"},
    {{"SettingPopup", "VolumeBtn2"},
     "the settings panel is one prefab in every scene; VolumeBtn sets the volumes at once in "
     "the menu and on closing elsewhere, while VolumeBtn2 would sound effects during a pause"},
    {{"SettingPopup", "next"},
     "leads through the loading screen to the scene in `loading`, which from every panel is "
     "the menu (or the intro) that Home already reaches"},
    {{"SettingPopup", "nextforload"},
     "loads the scene in `loading` directly: from every panel the menu, the intro or the "
     "scene itself, all reached already by Home and Retry"},
    {{"ShopHand", "HandSelect"},
     "the menu's hand grid selects owned hands through MainMenu.HandSelect, which also "
     "previews and offers locked ones; the menu's ShopHand only loads the stored selection"},
    {{"firebasecall", "Event"},
     "its one object lives in the start-up scene, which has no buttons; a later scene cannot "
     "name it without failing to load when opened on its own, and a copy per scene would "
     "pile up (a second one is never destroyed)"},
    {{"SoundManager", "PlayLoop1"}, "the game has one looping effect, footsteps, on loopSource"},
    {{"SoundManager", "StopLoop1"}, "the game has one looping effect, footsteps, on loopSource"},
    {{"dontDestroyLoad", ""},
     "every object that outlives its scene marks itself and removes its copies; this marker "
     "has no duplicate check, so it would add a copy each time its scene opens"},
};

// Clips of the sound player that code plays; the rest must be played by a binding.
const std::map<std::string, const char*> kClipsPlayedByCode = {
    {"buttonClick", "menus, panels, settings"}, {"LevelClear", "Main, on a win"},
    {"levelfail", "Main, on a fail"},           {"jump", "PlayerController, second jump button"},
    {"coinpick", "Main, per coin"},             {"explosion", "PlayerController, explosives"},
    {"unlock", "Main, hand unlocked"},          {"footsteps", "PlayerController, running"},
    {"loose", "timer, countdown over"},
};
// The single clips of the sound player by name. The celebration clips are a list played through
// Celebration, so they are checked apart from these. "toggle" and "parti" are not in
// kClipsPlayedByCode and therefore need a scene binding.
const std::vector<std::string> kClips = {"buttonClick", "toggle",    "LevelClear", "levelfail",
                                         "jump",        "coinpick",  "parti",      "explosion",
                                         "unlock",      "footsteps", "loose"};

/// What the shipped scenes bind and place.
struct Wiring {
    // Type and method of each binding whose target resolves to a registered component.
    std::set<Operation> bound;
    // Registered type names of the components found on the objects, whether or not those objects
    // are active.
    std::set<std::string> placed;
    std::set<int> rewardCodes;          // arguments of Main.WatchRewardedVideo bindings
    std::set<std::string> clipsBound;   // arguments of SoundManager.PlayEffect/PlayEffect2
    std::vector<std::string> problems;  // bindings whose sound cannot play

    // Sorts one call list into the sets above. `where` names the scene and object, and serves only
    // the problem messages.
    void Add(const CallList& calls, const TypeRegistry& registry, const std::string& where) {
        for (const CallBinding& b : calls.bindings()) {
            Component* target = b.target.Get();
            const TypeInfo* type = target ? registry.Of(*target) : nullptr;
            // A binding with no live target, or one whose type is not registered, cannot be named
            // as an operation and counts as no wiring at all.
            if (!type) continue;
            bound.insert({type->name, b.method});
            // The reward code must be stored as an int: std::get throws on another type, which
            // fails the suite rather than dropping the binding.
            if (type->name == "Main" && b.method == "WatchRewardedVideo")
                rewardCodes.insert(std::get<int>(b.arg));
            if (type->name != "SoundManager") continue;
            // The type name has just been compared, which is what makes this unchecked cast valid.
            auto* sound = static_cast<SoundManager*>(target);
            if (b.method == "PlayEffect" || b.method == "PlayEffect2") {
                const std::string clip = std::get<std::string>(b.arg);
                // Inserted before the lookup, so a misspelt clip is reported as a problem of this
                // object even though its name also lands in the set.
                clipsBound.insert(clip);
                if (!sound->ClipNamed(clip)) problems.push_back(where + ": no clip " + clip);
            }
            // Celebration takes its clip from the celeb list, so a binding to it with an empty
            // list would play nothing.
            if (b.method == "Celebration" && sound->celeb.empty())
                problems.push_back(where + ": Celebration with no celeb clips");
        }
    }

    // Walks every object tree of the loaded scene with an explicit stack instead of recursion. The
    // visiting order does not affect the sets, only the order of the problem messages.
    void Collect(Engine& engine, const std::string& scene) {
        const TypeRegistry& registry = engine.Registry();
        for (GameObject* root : engine.Roots()) {
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* object = stack.back();
                stack.pop_back();
                // The children stay owned by their parent. Raw pointers are enough because nothing
                // in the walk adds or removes objects.
                for (const auto& child : object->children()) stack.push_back(child.get());
                // Gives a label such as GamePlay "GameUI/FailPanel/Window/Skip", which leads
                // straight to the object at fault.
                const std::string where = scene + " \"" + object->Path() + "\"";
                for (const auto& c : object->components())
                    if (const TypeInfo* type = registry.Of(*c)) placed.insert(type->name);
                if (auto* button = object->GetComponent<Button>()) {
                    // Bindings are gathered from five lists: three on a button, one on ShowEvents
                    // and one on the rewarded ad adapter. A component that gains a new call list
                    // must be added here, or its bindings would be reported as missing.
                    Add(button->onPress, registry, where);
                    Add(button->onRelease, registry, where);
                    Add(button->onClick, registry, where);
                }
                // Covers sounds that start when an object is shown, with no button involved.
                if (auto* shown = object->GetComponent<ShowEvents>()) Add(shown->onShow, registry, where);
                if (auto* adapter = object->GetComponent<RewardedAdAdapter>())
                    Add(adapter->OnRewardComplete, registry, where);
            }
        }
    }
};

/// Loads every scene of the build list, each in a fresh game, and collects what they wire.
Wiring ShippedWiring(std::vector<std::string>& scenes) {
    Wiring wiring;
    // The number of scenes is known only once a game has started, so the loop begins with one and
    // takes the real count from the engine. With five scenes the first pass sets it to 5, and
    // indices 1 to 4 follow.
    int count = 1;
    for (int index = 0; index < count; ++index) {
        // A new data directory per scene keeps preferences saved in one pass out of the next. It
        // is declared before the game and so is removed after the game has been destroyed.
        test::TempDir data;
        GameConfig config;
        // The assets come from the source tree through a path fixed at build time, so the test
        // does not depend on the working directory.
        config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = data.Path();
        // The game ends with each pass, so objects that outlive their scene cannot be counted
        // again under the next one.
        Game game(config);
        std::string error;
        // A failed start is recorded without stopping the loop, so one run names each scene that
        // does not load.
        EXPECT_TRUE(game.Start(std::to_string(index), error)) << "scene " << index << ": " << error;
        count = game.engine().SceneCountInBuildSettings();
        scenes.push_back(game.engine().ActiveScene().name);
        // Has to run while the game is alive. The result holds just strings and numbers, so
        // nothing in it points into the destroyed engine.
        wiring.Collect(game.engine(), scenes.back());
    }
    return wiring;
}

// Starting a game per scene is costly, so the wiring is collected once for the whole suite and
// shared. The tests only read it, which keeps them independent of their order.
class SceneWiring : public ::testing::Test {
protected:
    // Fills both statics in one call: the wiring is the return value and the scene names come back
    // through the reference.
    static void SetUpTestSuite() { s_wiring = ShippedWiring(s_scenes); }
    static inline Wiring s_wiring;
    static inline std::vector<std::string> s_scenes;
};

TEST_F(SceneWiring, EveryShippedSceneLoads) {
    // A lower bound, so added scenes do not break the test, while a loop that ended after its
    // first pass would.
    EXPECT_GE(s_scenes.size(), 5u);
    EXPECT_TRUE(s_wiring.problems.empty()) << ::testing::PrintToString(s_wiring.problems);
}

// Each registered method must be bound in a scene, named in kCalledByCode or listed in kUnwired. A
// newly registered method with none of these fails here until it is wired or given a reason.
TEST_F(SceneWiring, EveryRegisteredOperationIsBoundCalledByCodeOrListed) {
    test::TempDir data;
    GameConfig config;
    config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
    config.dataDir = data.Path();
    // The game is built but not started: the registry is already filled, and no scene is needed to
    // read it.
    Game game(config);
    const TypeRegistry& registry = game.engine().Registry();
    std::vector<std::string> unreached, listedButBound;
    for (const std::string& name : kFlowTypes) {
        const TypeInfo* type = registry.Find(name);
        // Stops the test at once, because the loop below reads through this pointer.
        ASSERT_NE(type, nullptr) << name;
        for (const auto& [method, info] : type->methods) {
            const Operation op{name, method};
            const bool bound = s_wiring.bound.contains(op);
            // kUnwired is looked up first because its entries are checked the other way round:
            // being bound is the error, and it shows that the stated reason no longer holds.
            if (kUnwired.contains(op)) {
                if (bound) listedButBound.push_back(name + "." + method);
            } else if (!bound && !kCalledByCode.contains(op)) {
                // A method that is both bound and listed in kCalledByCode passes, since having two
                // callers is no contradiction.
                unreached.push_back(name + "." + method);
            }
        }
    }
    EXPECT_TRUE(unreached.empty()) << "reached by nothing: " << ::testing::PrintToString(unreached);
    EXPECT_TRUE(listedButBound.empty())
        << "bound now, take them off the list: " << ::testing::PrintToString(listedButBound);
    // The reverse check: an entry left behind after a method is renamed would otherwise go
    // unnoticed. The types named in this map are also in kFlowTypes, so the assertion above has
    // already ruled out a null Find. A new type added to the map has to be added there too.
    for (const auto& [op, caller] : kCalledByCode)
        EXPECT_NE(registry.Find(op.first)->FindMethod(op.second), nullptr)
            << op.first << "." << op.second << " (called by " << caller << ") is not registered";
}

TEST_F(SceneWiring, EveryFlowBehaviourIsPlacedInSomeScene) {
    std::vector<std::string> missing;
    for (const std::string& name : kFlowTypes) {
        const bool placed = s_wiring.placed.contains(name);
        const bool listed = kUnwired.contains({name, ""});
        // Equal flags are wrong both ways: neither placed nor listed means a forgotten behaviour,
        // both means an outdated entry. Main is placed and not listed, dontDestroyLoad is listed
        // and not placed, and both pass.
        if (placed == listed) missing.push_back(name + (listed ? " (listed, yet placed)" : ""));
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

TEST_F(SceneWiring, EveryRewardCodeHasAButton) {
    // Compares the whole set, so a button with an unknown code such as 4 fails just as a missing
    // code does.
    EXPECT_EQ(s_wiring.rewardCodes, (std::set<int>{0, 1, 2, 3}))
        << "unlock the hand, revive, double the coins, skip to the next level";
}

// A clip counts as played if code plays it or a scene binds it: "buttonClick" passes through the
// first map, while "toggle" passes only if a PlayEffect or PlayEffect2 binding names it.
TEST_F(SceneWiring, EveryClipOfTheSoundPlayerIsPlayedSomewhere) {
    std::vector<std::string> silent;
    for (const std::string& clip : kClips)
        if (!kClipsPlayedByCode.contains(clip) && !s_wiring.clipsBound.contains(clip))
            silent.push_back(clip);
    // The celebration clips have no names to look up, so a binding of the method that plays them
    // stands for the whole list.
    if (!s_wiring.bound.contains({"SoundManager", "Celebration"})) silent.push_back("celeb");
    EXPECT_TRUE(silent.empty()) << "never played: " << ::testing::PrintToString(silent);
}

}  // namespace
}  // namespace lh
