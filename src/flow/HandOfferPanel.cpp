#include "flow/HandOfferPanel.hpp"

#include <string>

#include "flow/Main.hpp"
#include "flow/RewardedAdButton.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

void HandOfferPanel::Register(TypeRegistry& registry) {
    using Self = HandOfferPanel;
    registry.Register<HandOfferPanel>("HandOfferPanel")
        .Field("controller", &Self::controller)
        .Field("preview", &Self::preview)
        .Field("previews", &Self::previews)
        .Field("message", &Self::message);
}

void HandOfferPanel::OnEnable() {
    const std::string who = "HandOfferPanel on \"" + gameObject().Path() + "\"";
    Main* level = controller.Get();
    if (!level) {
        Log::Error(who + ": controller is not set; the offered hand is not shown");
        return;
    }
    // The character sets tempskin before it opens the panel.
    const int hand = level->tempskin;
    if (hand < 0 || hand >= static_cast<int>(previews.size()) ||
        !previews[static_cast<std::size_t>(hand)])
        Log::Error(who + ": no picture of hand " + std::to_string(hand) + " in previews (" +
                   std::to_string(previews.size()) + ")");
    else if (Image* image = preview.Get())
        image->sprite = previews[static_cast<std::size_t>(hand)];
    else
        Log::Error(who + ": preview is not set");

    if (!RewardedAdButton::RewardedAdsAvailable()) {
        if (Text* text = message.Get()) text->text = kNoAdsMessage;
    }

    GameObject* pause = level->pausbtn.Get();
    m_hidPause = pause && pause->activeSelf();
    if (m_hidPause) pause->SetActive(false);
}

void HandOfferPanel::OnDisable() {
    if (!m_hidPause) return;
    m_hidPause = false;
    // Still shown itself: its scene is going, and the button with it.
    if (gameObject().activeSelf()) return;
    // A fail while the offer was open keeps the pause button hidden, as the fail does.
    Main* level = controller.Get();
    if (!level || level->isover) return;
    if (GameObject* pause = level->pausbtn.Get()) pause->SetActive(true);
}

}  // namespace lh
