#pragma once
// The loading screen: in the scene "Loading" it opens the scene that GameManager's `loading`
// names after two seconds; as an overlay in "GamePlay" it hides itself after the same wait.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Forwards from the loading scene, or lifts the gameplay overlay.
class Loading final : public Behaviour {
public:
    /// Seconds of game time between enabling and LoadNext.
    static constexpr float kLoadDelaySeconds = 2.0f;
    /// Scene names the wait acts in.
    static constexpr const char* kGamePlayScene = "GamePlay";
    static constexpr const char* kLoadingScene = "Loading";

    /// Registers the type and LoadNext, the target of its own delayed call.
    static void Register(TypeRegistry& registry);

    void OnEnable() override;
    /// Hides the overlay in "GamePlay", or opens GameManager's `loading` scene from "Loading".
    void LoadNext();
};

}  // namespace lh
