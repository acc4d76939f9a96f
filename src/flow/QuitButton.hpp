#pragma once
// The menu's Quit button. It is there only where the platform lets an app end itself (a
// desktop window); a handheld's system ends apps, so there the button hides itself.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Ends the app from a button, every stored value flushed first. Main thread only.
class QuitButton final : public Behaviour {
public:
    /// Registers the type and Quit.
    static void Register(TypeRegistry& registry);

    /// Hides the button where the platform has no quitting.
    void OnEnable() override;

    /// Plays the click, makes every stored value durable, and asks the app to end after this
    /// frame.
    void Quit();
};

}  // namespace lh
