/*
 * Lets a press on a hand button request a rewarded ad and turns the reward into ownership of that
 * hand. The button's object name is the link throughout: it yields the hand index, and with it the
 * stored key that Awake reads and the reward writes. WatchRewardedVideo starts the request, and
 * its callback runs VideoWatches while the button lives or only stores the ownership once it is
 * gone.
 */
#include "flow/RewardedVideoAdCaller.hpp"

#include "ads/AdsManager.hpp"
#include "flow/MainMenu.hpp"
#include "flow/MenuHelpers.hpp"
#include "flow/PrefKeys.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Camera.hpp"

namespace lh {

namespace {
constexpr const char* kPlacement = "Rewarded_Ad";
}

void RewardedVideoAdCaller::Register(TypeRegistry& registry) {
    registry.Register<RewardedVideoAdCaller>("RewardedVideoAdCaller")
        .Field("checkclick", &RewardedVideoAdCaller::checkclick)
        .Method("WatchRewardedVideo", &RewardedVideoAdCaller::WatchRewardedVideo)
        .Method("VideoWatches", &RewardedVideoAdCaller::VideoWatches)
        .Method("ClickOff", &RewardedVideoAdCaller::ClickOff);
}

void RewardedVideoAdCaller::Awake() {
    if (engine().prefs().GetInt(PrefKeys::HandKey(gameObject().name())) != PrefKeys::kYes) return;
    if (GameObject* badge = gameObject().GetChild(menu::kLockChild)) badge->SetActive(false);
    else Log::Error("RewardedVideoAdCaller on \"" + gameObject().Path() + "\": no lock badge (child 1)");
}

void RewardedVideoAdCaller::WatchRewardedVideo() {
    if (checkclick) return;
    // Set before the ads manager is looked up, so presses within the 1.5 seconds are dropped even
    // when there is no manager to ask.
    checkclick = true;
    Invoke("ClickOff", kClickGuard);
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Log::Warning("RewardedVideoAdCaller: no ads manager; hand " + gameObject().name() +
                     " stays locked");
        return;
    }
    // The reward may come after the menu scene is gone: the hand is then still owned, though
    // no button is left to select it.
    Ref<RewardedVideoAdCaller> self(this);
    // The engine and the index are taken now because the callback may run when this object, and
    // with it the name, can no longer be read. A button named "3" gives 3 here, and a late reward
    // then writes "Hand3".
    Engine* owner = &engine();
    const std::optional<int> hand = menu::IndexFromName(gameObject().name());
    ads->ShowRewarded(
        [self, owner, hand] {
            if (RewardedVideoAdCaller* caller = self.Get()) {
                caller->VideoWatches();
            } else if (hand) {
                owner->prefs().SetInt(PrefKeys::HandKey(*hand), PrefKeys::kYes);
                Log::Warning("RewardedVideoAdCaller: the reward came after the menu had gone; hand " +
                             std::to_string(*hand) + " is owned now");
            } else {
                Log::Error("RewardedVideoAdCaller: a late reward for a button whose name is no "
                           "hand index unlocks nothing");
            }
        },
        kPlacement);
}

void RewardedVideoAdCaller::VideoWatches() {
    const std::string who = "RewardedVideoAdCaller on \"" + gameObject().Path() + "\"";
    // The parsed index is used rather than the raw name: "03" gives no index, so the reward stores
    // nothing instead of writing a stray key "Hand03".
    std::optional<int> hand = menu::IndexFromName(gameObject().name());
    if (!hand) {
        Log::Error(who + ": the button's name is not a hand index; no hand unlocked");
        return;
    }
    // Ownership is stored before the badge and the menu are looked up, so a missing MainMenu costs
    // the player the selection but not the hand.
    engine().prefs().SetInt(PrefKeys::HandKey(*hand), PrefKeys::kYes);
    if (GameObject* badge = gameObject().GetChild(menu::kLockChild)) badge->SetActive(false);
    Camera* camera = Camera::main(engine());
    MainMenu* mainMenu = camera ? camera->gameObject().GetComponent<MainMenu>() : nullptr;
    if (!mainMenu) {
        Log::Error(who + ": no MainMenu on the main camera; hand " + std::to_string(*hand) +
                   " is owned but not selected");
        return;
    }
    mainMenu->HandSelect(*hand);
}

void RewardedVideoAdCaller::ClickOff() { checkclick = false; }

}  // namespace lh
