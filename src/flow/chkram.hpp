#pragma once
// The intro of the start-up scene: logs the device memory, pops `obj2` in and opens the main
// menu.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class TypeRegistry;

/// Intro pop-in that leads to the main menu (build index 1).
class chkram final : public Behaviour {
public:
    /// Seconds before the pop-in starts.
    static constexpr float kShowDelaySeconds = 0.15f;
    /// Seconds of the first scale tween (the pop-in) and of the second (a hold at full size).
    static constexpr float kPopInSeconds = 0.5f;
    static constexpr float kHoldSeconds = 0.25f;
    /// Build index of the main menu.
    static constexpr int kMainMenuIndex = 1;

    /// Registers the type, its scene fields and seton, the target of its own delayed call.
    static void Register(TypeRegistry& registry);

    /// Shown when the pop-in starts.
    Ref<GameObject> obj;
    /// Scaled to full size, then shown, then held.
    Ref<GameObject> obj2;

    void Start() override;
    /// Shows `obj` and starts the pop-in of `obj2`.
    void seton();
};

}  // namespace lh
