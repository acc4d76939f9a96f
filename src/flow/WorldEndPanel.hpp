#pragma once
// The screen between the last level of a world and the next world's first, and the ending
// after the last level of all: a headline, the world's name, a few lines of what was done,
// and a Continue button that the keyboard and gamepad focus lands on.

#include <string>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Button;
class Text;
class TypeRegistry;

/// On the screen's root, which starts inactive. Main thread only.
class WorldEndPanel final : public Behaviour {
public:
    /// Registers the type and its scene fields.
    static void Register(TypeRegistry& registry);

    Ref<Text> headline;          ///< "World complete!" or "The end", set per instance
    std::string headlineText;    ///< what `headline` shows; empty keeps the prefab's text
    Ref<Text> title;             ///< the world's name
    Ref<Text> message;           ///< what was done and what comes next
    Ref<Button> continueButton;  ///< takes the focus when the screen opens

    /// Shows the screen with these texts and puts the focus on Continue.
    void Open(const std::string& titleText, const std::string& messageText);
    /// Whether the screen is showing.
    bool IsOpen() const;
};

}  // namespace lh
