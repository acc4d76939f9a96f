#pragma once
// The revive panel's countdown: one tick a second from the panel being shown; when it runs out
// the revive offer turns into the fail panel.

#include <cstdint>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class Text;
class TypeRegistry;

/// On the revive panel. Main thread only.
class timer final : public Behaviour {
public:
    /// Registers the type, its scene fields and its button methods.
    static void Register(TypeRegistry& registry);

    static constexpr std::int32_t kStartCount = 5;      // seconds offered after a fail
    static constexpr std::int32_t kDeclineShownAt = 3;  // the decline button appears here
    static constexpr float kTickSeconds = 1.0f;

    // Fields in declaration order.
    Ref<Text> txt;                     ///< the countdown number
    std::int32_t count = kStartCount;  ///< seconds left
    Ref<GameObject> nothanks;          ///< decline button, shown once count reaches 3
    Ref<GameObject> failpannel;
    Ref<GameObject> revivepannel;
    bool stop = false;  ///< the countdown is halted

    /// The panel was shown: clears stop and schedules the first tick.
    void OnEnable() override;
    /// One second passed: count down, or open the fail panel once below 0.
    void Tick();
    /// Halts the countdown and resets count to 5.
    void revive();
};

}  // namespace lh
