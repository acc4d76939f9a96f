#pragma once
// The main menu on the menu scene's main camera: seeds first-run progress, starts levels, shows,
// sells and dresses hands, and opens the store and other links.

#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class Text;
class TypeRegistry;
class characterchange;

/// Main menu and hand shop. Main thread only.
class MainMenu : public Behaviour {
public:
    /// Frame rate the menu asks for.
    static constexpr int kTargetFrameRate = 60;

    /// Registers the type, its fields and its button methods.
    static void Register(TypeRegistry& registry);

    /// Hand buttons by hand index; child 0 is the highlight, child 1 the lock badge.
    std::vector<Ref<GameObject>> hands;
    /// Price of the viewed hand.
    Ref<Text> SkinPrice;
    /// Coin balance.
    Ref<Text> Coins;
    /// Price in coins of each hand.
    std::vector<int> skinprices;
    /// Play was pressed; never cleared while the scene lives.
    bool isclicked = false;
    /// Preview character: wears the viewed hand.
    Ref<characterchange> player;
    /// Wearer character: wears the selected hand.
    Ref<characterchange> player1;
    /// The running character of the menu (animation only).
    Ref<GameObject> playermain;
    /// Unlock-by-ad button of the viewed hand.
    Ref<GameObject> adbtn;
    /// Buy-with-coins button of the viewed hand.
    Ref<GameObject> coinbtn;
    /// Not-enough-coins notice, with an animation.
    Ref<GameObject> notenough;
    /// Index of the viewed hand.
    int temp = 0;

    /// Seeds the stored progress and shows balance, selected hand and current level.
    void Start() override;

    void OnPlayClicked();
    void onselection();
    void onaccept();
    void LevelSelect(int x);
    void HandSelect(int x);
    void OnCoinSelect();
    void OnSelectionBtn();
    void Rateus();
    /// Opens the privacy policy at the kit's address (AdsManager::PrivacyPolicy); `s` only
    /// when no ads manager runs.
    void policy(std::string s);
    void moregames(std::string s);

private:
    void StartGame();
    /// Selects hand x for the player: stored, shared, worn by player1, offers hidden.
    void Wear(int x);
    void SetOffers(bool visible);
    std::string Who() const;
};

}  // namespace lh
