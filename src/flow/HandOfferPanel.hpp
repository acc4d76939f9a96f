#pragma once
// The hand offer of the gameplay scene, opened by the character at a hand pickup: shows which
// hand it gives, and keeps the pause button away while it is open so that Escape (the pause
// action) reaches the offer's decline button instead of opening the settings over it.

#include <memory>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Image;
class Main;
class Sprite;
class Text;
class TypeRegistry;

/// On the hand-offer panel. Main thread only.
class HandOfferPanel final : public Behaviour {
public:
    /// Shown instead of the offer's message where no rewarded ad can unlock the hand.
    static constexpr const char* kNoAdsMessage = "Ads are off on this device";

    /// Registers the type and its scene fields.
    static void Register(TypeRegistry& registry);

    /// The level controller: the offered hand (tempskin) and the pause button (pausbtn).
    Ref<Main> controller;
    /// The image that shows the offered hand.
    Ref<Image> preview;
    /// Picture of each hand, by hand index.
    std::vector<std::shared_ptr<Sprite>> previews;
    /// The offer's message; tells why when the hand cannot be unlocked here.
    Ref<Text> message;

    /// Shows the offered hand and hides the pause button.
    void OnEnable() override;
    /// Gives the pause button back while the attempt goes on.
    void OnDisable() override;

private:
    bool m_hidPause = false;  // this panel hid the pause button
};

}  // namespace lh
