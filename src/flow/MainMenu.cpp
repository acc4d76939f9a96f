/*
 * Runs the menu scene: Start seeds the stored preferences and fills the texts, then the button
 * methods react to presses. The hand shop works on two indices: temp is the hand being viewed, and
 * GameManager's HandSelected is the hand being worn. HandSelect moves the first and, for an owned
 * hand, the second too, while OnCoinSelect and OnSelectionBtn act on whatever temp holds.
 * Ownership of hands and levels is read from the preferences at each press, and the chosen level
 * reaches the gameplay scene through GameManager.
 */
#include "flow/MainMenu.hpp"

#include "ads/AdsManager.hpp"
#include "ads/LinkOpener.hpp"
#include "flow/CoinBalance.hpp"
#include "flow/MenuHelpers.hpp"
#include "flow/PrefKeys.hpp"
#include "flow/RewardedVideoAdCaller.hpp"
#include "flow/characterchange.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Animator.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

namespace {
constexpr const char* kRunState = "player_run";
// The gameplay scene is loaded by this name from the play and accept buttons, but by the build
// index below from LevelSelect, so a renamed or reordered scene needs both updated.
constexpr const char* kGameplayScene = "GamePlay";
constexpr int kGameplayBuildIndex = 2;
constexpr int kMenuBuildIndex = 1;
}  // namespace

// The strings are separate from the C++ names, so the compiler does not notice when a renamed
// member and its registered name drift apart.
void MainMenu::Register(TypeRegistry& registry) {
    registry.Register<MainMenu>("MainMenu")
        .Field("hands", &MainMenu::hands)
        .Field("SkinPrice", &MainMenu::SkinPrice)
        .Field("Coins", &MainMenu::Coins)
        .Field("skinprices", &MainMenu::skinprices)
        .Field("isclicked", &MainMenu::isclicked)
        .Field("player", &MainMenu::player)
        .Field("player1", &MainMenu::player1)
        .Field("playermain", &MainMenu::playermain)
        .Field("adbtn", &MainMenu::adbtn)
        .Field("coinbtn", &MainMenu::coinbtn)
        .Field("notenough", &MainMenu::notenough)
        .Field("temp", &MainMenu::temp)
        .Method("OnPlayClicked", &MainMenu::OnPlayClicked)
        .Method("onselection", &MainMenu::onselection)
        .Method("onaccept", &MainMenu::onaccept)
        .Method("LevelSelect", &MainMenu::LevelSelect)
        .Method("HandSelect", &MainMenu::HandSelect)
        .Method("OnCoinSelect", &MainMenu::OnCoinSelect)
        .Method("OnSelectionBtn", &MainMenu::OnSelectionBtn)
        .Method("Rateus", &MainMenu::Rateus)
        .Method("policy", &MainMenu::policy)
        .Method("moregames", &MainMenu::moregames);
}

std::string MainMenu::Who() const { return "MainMenu on \"" + gameObject().Path() + "\""; }

// The seeding has to come before the reads further down: on a first run the coin text shows
// kSeedCoins only because the key has been written by then.
void MainMenu::Start() {
    GameManager& game = GameManager::Instance();
    PreferenceStore& prefs = engine().prefs();
    game.HasCheckpoint = false;
    // A missing character or Animator costs only the animation; the error is logged and the rest
    // of the setup still runs.
    if (GameObject* runner = playermain.Get()) {
        if (auto* animator = runner->GetComponent<Animator>())
            animator->Play(kRunState);
        else
            Log::Error(Who() + ": playermain \"" + runner->Path() + "\" has no Animator");
    } else {
        Log::Error(Who() + ": playermain is not set");
    }
    engine().device().SetSleepTimeout(Device::kNeverSleep);
    game.loading = kMenuBuildIndex;
    engine().device().SetTargetFrameRate(kTargetFrameRate);

    // Ownership of hand 0 and level 0 is rewritten every time; the balance and the selection
    // only when absent, so a stored 0 stays 0.
    prefs.SetInt(PrefKeys::HandKey(0), PrefKeys::kYes);
    prefs.SetInt(PrefKeys::LevelKey(0), PrefKeys::kYes);
    if (!prefs.HasKey(PrefKeys::kHandSelected)) prefs.SetInt(PrefKeys::kHandSelected, 0);
    if (!prefs.HasKey(PrefKeys::kCoins)) prefs.SetInt(PrefKeys::kCoins, PrefKeys::kSeedCoins);

    if (Text* coins = Coins.Get()) coins->text = std::to_string(prefs.GetInt(PrefKeys::kCoins));
    else Log::Error(Who() + ": Coins is not set");
    menu::SetButtonChild(hands, game.HandSelected, menu::kHighlightChild, true, Who());
    // The stored current level becomes the shared selection, so pressing play continues there
    // unless LevelSelect replaces it first.
    game.LevelSelected = prefs.GetInt(PrefKeys::kLevel);
}

void MainMenu::OnPlayClicked() { StartGame(); }
void MainMenu::onselection() { StartGame(); }

// Both play buttons come through here and share one flag, so a second press before the scene
// changes does not request another load.
void MainMenu::StartGame() {
    if (isclicked) return;
    isclicked = true;
    engine().LoadScene(kGameplayScene);
}

// Acceptance is stored before the load is requested. The isclicked flag is neither tested nor set
// on this path.
void MainMenu::onaccept() {
    engine().prefs().SetInt(PrefKeys::kPolicy, PrefKeys::kYes);
    menu::PlayButtonClick();
    engine().LoadScene(kGameplayScene);
}

void MainMenu::LevelSelect(int x) {
    menu::PlayButtonClick();
    // A locked level gives the click sound and nothing else. Level 0 passes because Start rewrites
    // its key as owned.
    if (engine().prefs().GetInt(PrefKeys::LevelKey(x)) != PrefKeys::kYes) return;
    GameManager::Instance().LevelSelected = x;
    engine().LoadScene(kGameplayBuildIndex);
}

void MainMenu::SetOffers(bool visible) {
    menu::SetActiveChecked(adbtn, visible, Who(), "adbtn");
    menu::SetActiveChecked(coinbtn, visible, Who(), "coinbtn");
}

// Stores the choice in the preferences and mirrors it in GameManager, so the two must be changed
// together. Ownership is not tested here; both callers do that first.
void MainMenu::Wear(int x) {
    engine().prefs().SetInt(PrefKeys::kHandSelected, x);
    GameManager::Instance().HandSelected = x;
    if (characterchange* wearer = player1.Get()) wearer->swap(x);
    else Log::Error(Who() + ": player1 is not set");
    SetOffers(false);
}

void MainMenu::HandSelect(int x) {
    menu::PlayButtonClick();
    // The size is cast to int so that a negative x compares as a signed number. Returning here
    // also keeps temp at its last valid value.
    if (x < 0 || x >= static_cast<int>(hands.size())) {
        Log::Error(Who() + ": HandSelect(" + std::to_string(x) + ") names no hand button (" +
                   std::to_string(hands.size()) + " buttons)");
        return;
    }
    GameManager& game = GameManager::Instance();
    // This must run before Wear, which overwrites HandSelected; afterwards the index of the button
    // to darken would be lost.
    menu::SetButtonChild(hands, game.HandSelected, menu::kHighlightChild, false, Who());
    if (engine().prefs().GetInt(PrefKeys::HandKey(x)) == PrefKeys::kYes) {
        Wear(x);
    } else {
        SetOffers(true);
        // Prices are a separate list from the buttons, so an x that is valid for hands still needs
        // its own bounds test.
        if (x < static_cast<int>(skinprices.size())) {
            if (Text* price = SkinPrice.Get()) price->text = std::to_string(skinprices[static_cast<std::size_t>(x)]);
            else Log::Error(Who() + ": SkinPrice is not set");
        } else {
            Log::Error(Who() + ": hand " + std::to_string(x) + " has no price in skinprices");
        }
    }
    // Here temp is still the previously viewed hand, so its highlight goes out before temp moves
    // on. With hand 1 worn and hand 2 viewed, pressing an unowned hand 4 darkens 1 and 2 and
    // lights 4. Pressing 2 again darkens and relights it, which is why the lighting call comes
    // last.
    menu::SetButtonChild(hands, temp, menu::kHighlightChild, false, Who());
    temp = x;
    if (characterchange* preview = player.Get()) preview->swap(x);
    else Log::Error(Who() + ": player is not set");
    menu::SetButtonChild(hands, x, menu::kHighlightChild, true, Who());
}

// Buys the viewed hand without putting it on: HandSelected stays as it was, and the player wears
// the new hand through OnSelectionBtn or by pressing its button again.
void MainMenu::OnCoinSelect() {
    menu::PlayButtonClick();
    PreferenceStore& prefs = engine().prefs();
    if (temp < 0 || temp >= static_cast<int>(skinprices.size())) {
        Log::Error(Who() + ": hand " + std::to_string(temp) + " has no price in skinprices");
        return;
    }
    // The buy button is hidden for owned hands; a press that still arrives must not charge again.
    if (prefs.GetInt(PrefKeys::HandKey(temp)) == PrefKeys::kYes) return;
    const int price = skinprices[static_cast<std::size_t>(temp)];
    const int balance = prefs.GetInt(PrefKeys::kCoins);
    // A balance equal to the price is enough: 500 coins buy a hand priced 500 and leave 0.
    if (balance < price) {
        if (GameObject* notice = notenough.Get()) {
            // Switching off and on again, then playing the current state from time 0, restarts the
            // notice when it is still showing from an earlier press.
            notice->SetActive(false);
            notice->SetActive(true);
            if (auto* animator = notice->GetComponent<Animator>()) {
                AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
                if (!state.name.empty()) animator->Play(state.name, 0, 0.0f);
            }
        } else {
            Log::Error(Who() + ": notenough is not set");
        }
        return;
    }
    // The price is widened to 64 bits before the minus sign, so negating it cannot overflow. The
    // returned balance is what the text shows.
    const int newBalance = CoinBalance::Add(prefs, -static_cast<std::int64_t>(price), Who());
    prefs.SetInt(PrefKeys::HandKey(temp), PrefKeys::kYes);
    menu::SetButtonChild(hands, temp, menu::kLockChild, false, Who());
    if (Text* coins = Coins.Get()) coins->text = std::to_string(newBalance);
    SetOffers(false);
}

// An owned hand is worn at once; for any other, the request goes to the RewardedVideoAdCaller on
// that hand's own button.
void MainMenu::OnSelectionBtn() {
    if (engine().prefs().GetInt(PrefKeys::HandKey(temp)) == PrefKeys::kYes) {
        Wear(temp);
        return;
    }
    GameObject* button =
        temp >= 0 && temp < static_cast<int>(hands.size()) ? hands[static_cast<std::size_t>(temp)].Get() : nullptr;
    RewardedVideoAdCaller* caller = button ? button->GetComponent<RewardedVideoAdCaller>() : nullptr;
    if (!caller) {
        Log::Error(Who() + ": the button of hand " + std::to_string(temp) +
                   " has no RewardedVideoAdCaller");
        return;
    }
    caller->WatchRewardedVideo();
}

void MainMenu::Rateus() {
    menu::PlayButtonClick();
    LinkOpener::Open(LinkOpener::StorePage(), Who() + ", Rateus");
}

void MainMenu::policy(std::string s) {
    menu::PlayButtonClick();
    // The kit's address is the one setting of the policy link, so the menu and the kit's own
    // screens never lead to different pages; `s` serves only a scene without the kit.
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->VisitPrivacyPolicy();
        return;
    }
    if (s.empty()) {
        Log::Error(Who() + ": no ads manager and no address; the privacy policy is not opened");
        return;
    }
    LinkOpener::Open(s, Who() + ", policy");
}

void MainMenu::moregames(std::string s) {
    menu::PlayButtonClick();
    LinkOpener::Open(s, Who() + ", moregames");
}

}  // namespace lh
