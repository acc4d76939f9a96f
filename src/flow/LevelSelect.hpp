#pragma once
// A level button of the menu: shows its 1-based number and, when the level is unlocked, its
// unlocked look. The button object is named with its level index in decimal.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Text;
class TypeRegistry;

/// Level button label and unlock mark.
class LevelSelect final : public Behaviour {
public:
    /// Registers the type and its scene fields.
    static void Register(TypeRegistry& registry);

    /// The button's level number (its name plus 1).
    Ref<Text> lvlname;

    void Awake() override;
    void Start() override;
};

}  // namespace lh
