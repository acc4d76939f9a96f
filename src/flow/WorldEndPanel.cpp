/*
 * Fills in a panel and brings it up on request. Open writes the texts, activates the object and
 * then moves the UI focus. A missing title, message or button is logged and the remaining steps
 * still run.
 */
#include "flow/WorldEndPanel.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

void WorldEndPanel::Register(TypeRegistry& registry) {
    using Self = WorldEndPanel;
    registry.Register<WorldEndPanel>("WorldEndPanel")
        .Field("headline", &Self::headline)
        .Field("headlineText", &Self::headlineText)
        .Field("title", &Self::title)
        .Field("message", &Self::message)
        .Field("continueButton", &Self::continueButton);
}

void WorldEndPanel::Open(const std::string& titleText, const std::string& messageText) {
    const std::string who = "WorldEndPanel on \"" + gameObject().Path() + "\": ";
    // The headline is optional: a missing one is passed over without a log line.
    if (Text* h = headline.Get(); h && !headlineText.empty()) h->text = headlineText;
    if (Text* t = title.Get())
        t->text = titleText;
    else
        Log::Error(who + "title is not set");
    if (Text* m = message.Get())
        m->text = messageText;
    else
        Log::Error(who + "message is not set");
    // Comes after the texts, so the panel does not appear with those of an earlier call.
    gameObject().SetActive(true);
    // A keyboard or gamepad player goes on with one press; pointers are not affected.
    if (EventSystem* events = EventSystem::current(engine()); events && continueButton)
        events->SetFocus(continueButton.Get());
    else if (!continueButton)
        Log::Error(who + "continueButton is not set");
}

// Also false while a parent object is inactive, even if the panel itself is switched on.
bool WorldEndPanel::IsOpen() const { return gameObject().activeInHierarchy(); }

}  // namespace lh
