#pragma once
// The level controller of the gameplay scene: activates the selected level, counts this
// attempt's coins, opens the win, revive and fail panels, and turns the panels' choices into
// rewards, a retry or the next level.

#include <cstdint>
#include <vector>

#include "flow/LevelCatalog.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Engine;
class GameObject;
class PlayerController;
class Text;
class TypeRegistry;
class WorldEndPanel;
class timer;

/// One per gameplay scene. Main thread only; the reward callback is run there by AdsManager.
class Main final : public Behaviour {
public:
    /// Registers the type, its scene fields and its button methods.
    static void Register(TypeRegistry& registry);

    // Reward codes carried by one rewarded-ad request (currentreward).
    static constexpr std::int32_t kRewardSkinUnlock = 0;
    static constexpr std::int32_t kRewardRevive = 1;
    static constexpr std::int32_t kRewardCoins = 2;
    static constexpr std::int32_t kRewardNextLevel = 3;

    static constexpr std::int32_t kCoinValue = 10;     // coins per coin picked up
    static constexpr float kClickGuardSeconds = 1.5f;  // reward buttons ignore repeats
    static constexpr int kTargetFrameRate = 60;
    static constexpr int kGameplaySceneIndex = 2;
    static constexpr const char* kInterstitialPlacement = "Interstitial";
    static constexpr const char* kRewardedPlacement = "Rewarded_Ad";

    // Fields in declaration order; references are set in the scene.
    std::int32_t coinsCounter = 0;  ///< coins of this attempt
    Ref<Text> txt;                  ///< balance on the end panels
    Ref<Text> adtxt;                ///< "+" this attempt's coins; parent is the double offer
    Ref<Text> Cointxt;              ///< in-level coin counter
    Ref<Text> lvltxt;               ///< level label, 1-based
    Ref<GameObject> playerObject;   ///< hidden when the attempt ends
    Ref<PlayerController> player;   ///< found on "Player" before the first frame
    Ref<GameObject> winpannel;
    Ref<GameObject> revivepannel;  ///< carries the timer
    Ref<GameObject> adpannel;      ///< hand offer, opened by the player
    Ref<GameObject> failpannel;
    bool isover = false;                  ///< the attempt has ended (or a death is in progress)
    std::vector<Ref<GameObject>> Levels;  ///< one root per level, by level index
    bool isclicked = false;               ///< a rewarded request was made less than 1.5 s ago
    std::int32_t currentreward = 0;       ///< code of the last rewarded request
    std::int32_t tempskin = 0;            ///< hand index of the touched pickup (set by the player)
    Ref<GameObject> tempskinad;           ///< the touched pickup (set by the player)
    Ref<GameObject> finapartichar;        ///< finish particles, used by the player at the door
    Ref<GameObject> pausbtn;
    Ref<timer> time;  ///< the revive countdown
    Ref<WorldEndPanel> worldcomplete;  ///< opened by Next after the last level of a world
    Ref<WorldEndPanel> ending;         ///< opened by Next after the last level, before the wrap

    /// Level start: finds the player, activates the selected level, sets the texts.
    void Start() override;

    /// A coin was collected: +10, sound, counter text.
    void OnCoins();
    /// The character died or fell out: revive panel, fail event.
    void OnLevelFail();
    /// The exit-door sequence ended: win panel with balance plus this attempt's coins, which
    /// are stored with the next level's unlock.
    void OnLevelWin();
    /// A reward button: one rewarded-ad request carrying `sreward`, at most one per 1.5 s.
    void WatchRewardedVideo(int sreward);
    /// The reward callback: runs the reward of currentreward.
    void foradmob();
    /// Reward 3 and the Next button: stores this attempt's coins, advances, and reloads the
    /// scene, or first opens the world-complete or ending screen when a world ends here.
    void OnLoadNext();
    /// Continue of the world-complete and ending screens: plays the level OnLoadNext stored.
    void OnContinue();
    /// Advances the current level, wrapping past the last, and stores it.
    void LevelSelect();
    /// Retry: drops this attempt's coins and reloads the scene.
    void OnReloadSimp();
    /// Declines the hand offer: hides the pickup.
    void nothanksad();
    /// Clears isclicked (the delayed call of WatchRewardedVideo).
    void checkclick();

    /// The level index the scene plays: LevelSelected when it names a level root, else 0.
    std::int32_t ActiveLevelIndex() const { return m_levelIndex; }

private:
    /// What a reward pays when it arrives after its Main has gone: the attempt as it stood when
    /// the ad was asked for. The engine outlives every scene and the ads manager that holds
    /// the callback, so the pointer is valid whenever the callback runs.
    struct LateReward {
        Engine* engine;
        std::int32_t reward;  // currentreward of the request
        std::int32_t coins;   // coinsCounter
        std::int32_t hand;    // tempskin
        bool coinsStored;
        bool coinsDoubled;
    };
    /// Pays `late` into the stored preferences once, and logs what it paid.
    static void PayLate(const LateReward& late);

    void ForSkinUnlock();
    void ForRevive();
    void ForCoins();

    /// Opens the screen that follows the end of `finished`'s world, if it is its last level;
    /// false when the next level follows at once.
    bool OpenWorldEnd(std::int32_t finished);
    /// Loads the gameplay scene for the stored current level.
    void LoadCurrentLevel();

    /// The level after `level`, wrapping past the last one.
    std::int32_t NextLevel(std::int32_t level) const;
    /// Stores `level` as unlocked and current.
    void StoreLevel(std::int32_t level);
    /// Shows the balance text and the badge around it.
    void ShowBalance();
    /// Hides again what ShowBalance showed.
    void HideBalance();

    std::int32_t m_levelIndex = 0;
    bool m_coinsStored = false;   // this attempt's coins are in the stored balance
    bool m_coinsDoubled = false;  // the double-coins reward has paid
    std::vector<Ref<GameObject>> m_balanceShown;  // hidden until ShowBalance showed them
    LevelCatalog m_worlds;        // the worlds over Levels
    bool m_worldEndOpen = false;  // a world-complete or ending screen waits for Continue
    bool m_loading = false;       // the next level's load is asked for
};

}  // namespace lh
