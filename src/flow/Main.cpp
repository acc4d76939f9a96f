/*
 * Runs one attempt at a level, from switching on its object to loading the next scene. Start picks
 * the level; after that OnCoins, OnLevelFail and OnLevelWin react to play, and rewarded ads come
 * back through foradmob, or through PayLate when this object is gone. Flags record whether the
 * attempt's coins are stored or doubled, so that the several ways off a panel do not pay twice.
 * Leaving goes through OnLoadNext, which may open a world-end screen first, and then
 * LoadCurrentLevel.
 */
#include "flow/Main.hpp"

#include <string>

#include "ads/AdsManager.hpp"
#include "flow/CoinBalance.hpp"
#include "flow/LevelRunStats.hpp"
#include "flow/MainCameraSettings.hpp"
#include "flow/PrefKeys.hpp"
#include "flow/SoundManager.hpp"
#include "flow/WorldEndPanel.hpp"
#include "flow/characterchange.hpp"
#include "flow/timer.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/PlayerController.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PreferenceStore.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/tween/Tween.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

namespace {

using sdk::gameanalytics::ProgressionStatus;
using SoundClip = std::shared_ptr<AudioClip> SoundManager::*;

constexpr const char* kPlayerName = "Player";

// A missing reference is logged under `field` and the caller carries on, so one unset text does
// not stop the rest of a win or fail sequence.
void SetText(const Ref<Text>& text, const std::string& value, const char* field, const Main& self) {
    if (Text* t = text.Get()) {
        t->text = value;
        return;
    }
    Log::Error("Main on '" + self.gameObject().Path() + "': " + field + " is not set");
}

void SetActive(const Ref<GameObject>& object, bool active, const char* field, const Main& self) {
    if (GameObject* o = object.Get()) {
        o->SetActive(active);
        return;
    }
    Log::Error("Main on '" + self.gameObject().Path() + "': " + field + " is not set");
}

// The object a text sits on, or its parent: what the panels show and hide around a text.
GameObject* TextObject(const Ref<Text>& text, bool parent) {
    Text* t = text.Get();
    if (!t) return nullptr;
    return parent ? t->gameObject().parent() : &t->gameObject();
}

void Play(SoundClip clip) {
    SoundManager* sound = SoundManager::instance();
    if (!sound) {
        Log::Warning("Main: no SoundManager in the scene; a sound is skipped");
        return;
    }
    // `clip` is a pointer to a member, so callers can name a sound without having a SoundManager;
    // it is resolved only after the null check.
    SoundManager::PlayShared(sound->*clip);
}

void SendProgression(ProgressionStatus status, const std::string& first, const char* second) {
    // Without an analytics service the event is dropped silently.
    if (sdk::GameAnalytics* analytics = sdk::SdkServices::Current().gameAnalytics)
        analytics->NewProgressionEvent(status, first, second);
}

// Uses the 0-based LevelSelected, so events about an attempt must be sent before LevelSelect()
// advances it. The level shown to the player as "Level 1" is "Level_0" here.
std::string LevelName() { return "Level_" + std::to_string(GameManager::Instance().LevelSelected); }

}  // namespace

void Main::Register(TypeRegistry& registry) {
    using Self = Main;
    // These strings are a contract: LevelCatalog searches scene files for the type "Main" and its
    // field "Levels", and Invoke is given "checkclick" by name. Renaming one here means changing
    // its users as well.
    registry.Register<Main>("Main")
        .Field("coinsCounter", &Self::coinsCounter)
        .Field("txt", &Self::txt)
        .Field("adtxt", &Self::adtxt)
        .Field("Cointxt", &Self::Cointxt)
        .Field("lvltxt", &Self::lvltxt)
        .Field("playerObject", &Self::playerObject)
        .Field("player", &Self::player)
        .Field("winpannel", &Self::winpannel)
        .Field("revivepannel", &Self::revivepannel)
        .Field("adpannel", &Self::adpannel)
        .Field("failpannel", &Self::failpannel)
        .Field("isover", &Self::isover)
        .Field("Levels", &Self::Levels)
        .Field("isclicked", &Self::isclicked)
        .Field("currentreward", &Self::currentreward)
        .Field("tempskin", &Self::tempskin)
        .Field("tempskinad", &Self::tempskinad)
        .Field("finapartichar", &Self::finapartichar)
        .Field("pausbtn", &Self::pausbtn)
        .Field("time", &Self::time)
        .Field("worldcomplete", &Self::worldcomplete)
        .Field("ending", &Self::ending)
        .Method("OnCoins", &Self::OnCoins)
        .Method("OnLevelFail", &Self::OnLevelFail)
        .Method("OnLevelWin", &Self::OnLevelWin)
        .Method("WatchRewardedVideo", &Self::WatchRewardedVideo)
        .Method("foradmob", &Self::foradmob)
        .Method("OnLoadNext", &Self::OnLoadNext)
        .Method("OnContinue", &Self::OnContinue)
        .Method("LevelSelect", &Self::LevelSelect)
        .Method("OnReloadSimp", &Self::OnReloadSimp)
        .Method("nothanksad", &Self::nothanksad)
        .Method("checkclick", &Self::checkclick);
}

void Main::Start() {
    if (GameObject* found = engine().Find(kPlayerName)) {
        // Replaces whatever the scene set for `player`, even with null when the found object has
        // no PlayerController.
        player = found->GetComponent<PlayerController>();
        if (!player) Log::Error("Main: the object named \"Player\" has no PlayerController");
    } else {
        Log::Error("Main: no active object named \"Player\" in the scene");
    }
    engine().device().SetTargetFrameRate(kTargetFrameRate);

    // A changed level list or a damaged store can name a level that is not there; the run goes
    // on with the first level rather than reading past the list.
    GameManager& game = GameManager::Instance();
    const auto levelCount = static_cast<std::int32_t>(Levels.size());
    if (game.LevelSelected < 0 || game.LevelSelected >= levelCount) {
        Log::Warning("Main: stored level index " + std::to_string(game.LevelSelected) +
                     " is outside Levels (" + std::to_string(levelCount) +
                     " levels); starting level 0");
        // With an empty list this still leaves index 0, which is not a valid entry; that is why
        // uses of Levels check its size first.
        game.LevelSelected = 0;
    }
    // Stays on the level of this attempt, while game.LevelSelected moves on when the next level is
    // chosen.
    m_levelIndex = game.LevelSelected;
    // Built from the size of this scene's own list, so the world ends used later agree with
    // Levels.
    m_worlds = LevelCatalog::Load(engine().AssetsDir(), levelCount);
    if (levelCount == 0)
        Log::Error("Main on '" + gameObject().Path() + "': Levels is empty");
    else
        SetActive(Levels[static_cast<std::size_t>(m_levelIndex)], true, "Levels entry", *this);

    LevelRunStats& stats = LevelRunStats::Of(engine());
    stats.inLevel = true;
    stats.levelIndex = m_levelIndex;
    stats.result = LevelRunStats::Result::Playing;

    SetText(txt, std::to_string(engine().prefs().GetInt(PrefKeys::kCoins)), "txt", *this);
    // Sent after the index was corrected, so the event names the level that is really played.
    SendProgression(ProgressionStatus::Start, LevelName(), "_Start");
    SetText(lvltxt, "Level " + std::to_string(game.LevelSelected + 1), "lvltxt", *this);
}

void Main::OnCoins() {
    // Saturating, so the counter stops at the limit of its type instead of overflowing.
    coinsCounter = CoinBalance::SaturatingAdd(coinsCounter, kCoinValue);
    Play(&SoundManager::coinpick);
    SetText(Cointxt, std::to_string(coinsCounter), "Cointxt", *this);
}

void Main::OnLevelFail() {
    SetActive(pausbtn, false, "pausbtn", *this);
    isover = true;
    SetActive(playerObject, false, "playerObject", *this);
    SetActive(revivepannel, true, "revivepannel", *this);  // starts the countdown
    SendProgression(ProgressionStatus::Fail, LevelName(), "Failed");
    LevelRunStats& stats = LevelRunStats::Of(engine());
    stats.result = LevelRunStats::Result::Failed;
    // Counts failures, not lost levels: a later revive puts the result back to Playing but leaves
    // this count.
    ++stats.fails;
    Play(&SoundManager::levelfail);
    ShowBalance();
}

void Main::OnLevelWin() {
    // False only for an empty list, since Start has put the index in range otherwise.
    if (m_levelIndex < static_cast<std::int32_t>(Levels.size()))
        SetActive(Levels[static_cast<std::size_t>(m_levelIndex)], false, "Levels entry", *this);
    Play(&SoundManager::LevelClear);
    SetActive(winpannel, true, "winpannel", *this);
    isover = true;
    SetActive(playerObject, false, "playerObject", *this);
    SetText(adtxt, "+" + std::to_string(coinsCounter), "adtxt", *this);
    // What the panel shows is stored at once: every way off it (Next, Menu, the settings
    // panel's navigation, quitting the app) keeps the coins and the next level's unlock.
    const std::int32_t balance = CoinBalance::Add(engine().prefs(), coinsCounter, "Main");
    // Tells OnLoadNext not to add these coins again and ForCoins to add only the second half.
    m_coinsStored = true;
    // Only the store moves on here. game.LevelSelected still names the level just won, which the
    // event below and the later LevelSelect() both rely on.
    StoreLevel(NextLevel(m_levelIndex));
    SetText(txt, std::to_string(balance), "txt", *this);
    ShowBalance();
    SendProgression(ProgressionStatus::Complete, LevelName(), "Completed");
    LevelRunStats& stats = LevelRunStats::Of(engine());
    stats.result = LevelRunStats::Result::Won;
    ++stats.wins;
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(kInterstitialPlacement);
    else
        Log::Warning("Main: no AdsManager; the interstitial after the win is skipped");
}

void Main::WatchRewardedVideo(int sreward) {
    // Ignores further presses until checkclick clears the flag, so a double tap asks for one ad.
    if (isclicked) return;
    isclicked = true;
    Invoke("checkclick", kClickGuardSeconds);
    Play(&SoundManager::buttonClick);
    // Kept in a field because foradmob takes no argument and reads it when the reward arrives.
    currentreward = sreward;
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Log::Warning("Main: no AdsManager; the rewarded ad for reward " + std::to_string(sreward) +
                     " is skipped");
        return;
    }
    // The reward event may come long after the ad closed, when the player has left the panel
    // and the scene: what it pays is then taken from the attempt as it stood at the request.
    Ref<Main> self(this);
    const LateReward late{&engine(), sreward, coinsCounter, tempskin, m_coinsStored,
                          m_coinsDoubled};
    ads->ShowRewarded(
        [self, late] {
            // While this object lives, the reward is paid from its present fields, so a win or a
            // doubling since the request is taken into account. Only PayLate works from the copied
            // values.
            if (Main* main = self.Get())
                main->foradmob();
            else
                PayLate(late);
        },
        kRewardedPlacement);
}

void Main::foradmob() {
    // The next-level reward shares OnLoadNext with the ordinary way forward, including its guards;
    // an unlisted code does nothing.
    switch (currentreward) {
        case kRewardSkinUnlock: ForSkinUnlock(); break;
        case kRewardRevive: ForRevive(); break;
        case kRewardCoins: ForCoins(); break;
        case kRewardNextLevel: OnLoadNext(); break;
        default: break;
    }
}

void Main::ForSkinUnlock() {
    GameManager& game = GameManager::Instance();
    // Ownership is stored first, so the hand is kept even if it cannot be worn below.
    engine().prefs().SetInt(PrefKeys::HandKey(tempskin), PrefKeys::kYes);
    GameObject* playerObj = playerObject.Get();
    // Falls back to the object found by Start when the scene field is unset.
    if (!playerObj && player) playerObj = &player->gameObject();
    characterchange* skin = playerObj ? playerObj->GetComponent<characterchange>() : nullptr;
    if (skin)
        skin->swap(tempskin);
    else
        Log::Error("Main: the player object has no characterchange; hand " +
                   std::to_string(tempskin) + " is stored but not worn");
    SetActive(tempskinad, false, "tempskinad", *this);
    SetActive(adpannel, false, "adpannel", *this);
    // Set before the event below, which builds its name from HandSelected.
    game.HandSelected = tempskin;
    Play(&SoundManager::unlock);
    SendProgression(ProgressionStatus::Complete, "Skin_" + std::to_string(game.HandSelected),
                    "_Unlocked");
}

void Main::ForRevive() {
    SendProgression(ProgressionStatus::Complete, LevelName(), "_Revived");
    // Each missing part is logged and passed over, so the panels are still put back and the revive
    // is still counted.
    if (timer* countdown = time.Get())
        countdown->revive();
    else
        Log::Error("Main on '" + gameObject().Path() + "': time is not set");
    SetActive(pausbtn, true, "pausbtn", *this);
    if (PlayerController* p = player.Get())
        p->OnRevive();
    else
        Log::Error("Main: no PlayerController to revive");
    SetActive(revivepannel, false, "revivepannel", *this);
    // A reward that arrives after the countdown ran out finds the music muted by it; play goes
    // on, so the music comes back as the settings say.
    const bool countdownRanOut = failpannel && failpannel->activeSelf();
    // The panel's state had to be read before this line, which makes it inactive.
    SetActive(failpannel, false, "failpannel", *this);
    HideBalance();  // shown with the end panels, it goes with them
    if (countdownRanOut)
        if (SettingPopup* settings = MainCameraSettings("Main")) settings->soundbgmon();
    LevelRunStats& stats = LevelRunStats::Of(engine());
    stats.result = LevelRunStats::Result::Playing;
    ++stats.revives;
}

void Main::ForCoins() {
    // A second payout of this reward would double and store the coins again.
    if (m_coinsDoubled) {
        Log::Warning("Main: the coins of this attempt are already doubled; reward ignored");
        return;
    }
    // After a win the balance holds this attempt's coins once already: add the second half.
    const std::int64_t added = (m_coinsStored ? 1 : 2) * static_cast<std::int64_t>(coinsCounter);
    // `added` was worked out from the undoubled counter, so this must stay after it. With 30 coins
    // not yet stored, 60 go to the balance; after a win only 30 do; the counter ends at 60 either
    // way. The 64-bit sum keeps the doubling from overflowing.
    coinsCounter = CoinBalance::SaturatingAdd(coinsCounter, coinsCounter);
    const std::int32_t balance = CoinBalance::Add(engine().prefs(), added, "Main");
    // Without a win these coins are now stored for the first time, so OnLoadNext must not add them
    // again.
    m_coinsStored = true;
    m_coinsDoubled = true;
    SetText(txt, std::to_string(balance), "txt", *this);
    // Hides the parent of the amount text, so the doubling offer disappears along with it.
    if (GameObject* offer = TextObject(adtxt, true)) offer->SetActive(false);
}

// Runs when no Main is left, so it works only from the copied values and the engine's preferences:
// it stores what can still be stored and touches no panel, sound or scene.
void Main::PayLate(const LateReward& late) {
    PreferenceStore& prefs = late.engine->prefs();
    const std::string code = std::to_string(late.reward);
    switch (late.reward) {
        case kRewardSkinUnlock:
            prefs.SetInt(PrefKeys::HandKey(late.hand), PrefKeys::kYes);
            Log::Warning("Main: the hand reward came after its level had gone; hand " +
                         std::to_string(late.hand) + " is owned now");
            return;
        case kRewardCoins: {
            if (late.coinsDoubled) {
                Log::Warning("Main: a late double-coins reward for coins already doubled is "
                             "ignored");
                return;
            }
            // The same rule as in ForCoins, using the state at the request: 30 coins pay 60 if
            // they were not stored then, and 30 if a win had stored them.
            const std::int64_t added =
                (late.coinsStored ? 1 : 2) * static_cast<std::int64_t>(late.coins);
            const std::int32_t balance = CoinBalance::Add(prefs, added, "Main");
            Log::Warning("Main: the double-coins reward came after its panel had gone; " +
                         std::to_string(added) + " coins are added, the balance is " +
                         std::to_string(balance));
            return;
        }
        case kRewardNextLevel:
            // The win stored the coins and the next level's unlock; only an attempt that never
            // stored them has something left to pay.
            if (!late.coinsStored) CoinBalance::Add(prefs, late.coins, "Main");
            Log::Warning("Main: the next-level reward came after its level had gone; the coins "
                         "are stored and no scene is loaded");
            return;
        case kRewardRevive:
            Log::Warning("Main: the revive reward came after its level had gone; there is no "
                         "character left to revive");
            return;
        default:
            Log::Warning("Main: a late reward with code " + code + " pays nothing");
            return;
    }
}

void Main::OnLoadNext() {
    // The screen's level is advanced and stored already: a second Next (a late skip reward)
    // must not pass over a level.
    if (m_worldEndOpen) {
        OnContinue();
        return;
    }
    // After a win or the double-coins reward this attempt's coins are in the balance already.
    if (!m_coinsStored) {
        CoinBalance::Add(engine().prefs(), coinsCounter, "Main");
        m_coinsStored = true;
    }
    Play(&SoundManager::buttonClick);
    // Moves game.LevelSelected on and stores it, while m_levelIndex keeps the finished level.
    // After finishing level 4 they are 5 and 4, and the world-end check needs the 4.
    LevelSelect();
    // When a screen opens, the load waits for OnContinue; the level is already stored, so quitting
    // at that point loses nothing.
    if (OpenWorldEnd(m_levelIndex)) return;
    LoadCurrentLevel();
}

void Main::OnContinue() {
    if (!m_worldEndOpen) {
        Log::Warning("Main: Continue with no world-complete or ending screen open is ignored");
        return;
    }
    Play(&SoundManager::buttonClick);
    LoadCurrentLevel();
}

bool Main::OpenWorldEnd(std::int32_t finished) {
    // The next level is 0 only after the last entry of Levels. That level also ends its world, so
    // this case is decided first and the ending is shown instead of the world-complete screen.
    const bool wraps = NextLevel(finished) == 0;
    if (!wraps && !m_worlds.IsLastOfWorld(finished)) return false;
    WorldEndPanel* screen = wraps ? ending.Get() : worldcomplete.Get();
    if (!screen) {
        Log::Error("Main on '" + gameObject().Path() + "': " +
                   (wraps ? "ending" : "worldcomplete") + " is not set; the next level starts");
        // Returning false makes the caller load the next level at once, so an unset screen does
        // not block progress.
        return false;
    }
    const int w = m_worlds.WorldOf(finished);
    const std::string name = w >= 0 ? m_worlds.worlds()[static_cast<std::size_t>(w)].name : "";
    // Read from the store after OnLoadNext has added the attempt's coins, so the total includes
    // them.
    const std::string coins =
        "Coins: " + std::to_string(engine().prefs().GetInt(PrefKeys::kCoins));
    std::string text;
    if (wraps) {
        text = "All " + std::to_string(Levels.size()) + " levels cleared!\n" + coins +
               "\nContinue plays level 1 again.";
    } else {
        const LevelWorld& world = m_worlds.worlds()[static_cast<std::size_t>(w)];
        // Entry w + 1 exists here: the worlds cover the whole list in order and the finished level
        // is not its last. With worlds 0 to 4 and 5 to 11, finishing level 4 gives w = 0 and the
        // next world at index 1; finishing 11 takes the other branch.
        const LevelWorld& after = m_worlds.worlds()[static_cast<std::size_t>(w) + 1];
        text = "World " + std::to_string(w + 1) + " cleared: " + std::to_string(world.count) +
               " levels\n" + coins + "\nNext: " + after.name;
    }
    SetActive(winpannel, false, "winpannel", *this);
    HideBalance();
    screen->Open(name, text);
    // From now on OnContinue is accepted, and OnLoadNext forwards to it instead of advancing
    // another level.
    m_worldEndOpen = true;
    return true;
}

void Main::LoadCurrentLevel() {
    // One load per attempt: a second Continue, or a late reward after the first, ends here.
    if (m_loading) return;
    m_loading = true;
    if (SettingPopup* settings = MainCameraSettings("Main")) settings->soundbgmon();
    GameManager::Instance().HasCheckpoint = false;
    // Running tweens are stopped before the scene with their targets is replaced.
    tween::KillAll(false);
    engine().LoadScene(kGameplaySceneIndex);
}

// Moves on by one at each call and stores the result, so two calls would skip a level; OnLoadNext
// guards against that once a world-end screen is open.
void Main::LevelSelect() {
    GameManager& game = GameManager::Instance();
    game.LevelSelected = NextLevel(game.LevelSelected);
    StoreLevel(game.LevelSelected);
}

// Wraps at the end of the list: of 12 levels, 10 gives 11 and 11 gives 0. An empty list gives 0 as
// well.
std::int32_t Main::NextLevel(std::int32_t level) const {
    const std::int32_t next = level + 1;
    return next >= static_cast<std::int32_t>(Levels.size()) ? 0 : next;
}

void Main::StoreLevel(std::int32_t level) {
    PreferenceStore& prefs = engine().prefs();
    // Two separate records: this key unlocks the level's button in the menu, and kLevel below is
    // the current level whose page LevelPages opens.
    prefs.SetInt(PrefKeys::LevelKey(level), PrefKeys::kYes);
    prefs.SetInt(PrefKeys::kLevel, level);
}

void Main::ShowBalance() {
    // The balance text sits in a badge that starts hidden: both must show. What was hidden is
    // remembered, so that a revive can put the level's screen back as it was.
    for (GameObject* o : {TextObject(txt, false), TextObject(txt, true)}) {
        // Objects already visible are not recorded, so HideBalance leaves them alone, and a second
        // call adds no duplicates.
        if (!o || o->activeSelf()) continue;
        o->SetActive(true);
        m_balanceShown.emplace_back(o);
    }
}

void Main::HideBalance() {
    for (const Ref<GameObject>& o : m_balanceShown)
        if (o) o->SetActive(false);
    // Emptied so that a later call does not hide objects which something else has shown since.
    m_balanceShown.clear();
}

// Plays the same level again: neither LevelSelected nor the balance is touched, so coins of this
// attempt that were not stored are not carried over.
void Main::OnReloadSimp() {
    GameManager::Instance().HasCheckpoint = false;
    tween::KillAll(false);
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(kInterstitialPlacement);
    else
        Log::Warning("Main: no AdsManager; the interstitial before the retry is skipped");
    if (SettingPopup* settings = MainCameraSettings("Main")) settings->soundbgmon();
    engine().LoadScene(kGameplaySceneIndex);
}

void Main::nothanksad() {
    Play(&SoundManager::buttonClick);
    // Only closes the offer; tempskin and the stored hands stay as they are.
    SetActive(tempskinad, false, "tempskinad", *this);
}

// Reached through the delayed call that WatchRewardedVideo sets up by name; until it runs, ad
// requests are ignored.
void Main::checkclick() { isclicked = false; }

}  // namespace lh
