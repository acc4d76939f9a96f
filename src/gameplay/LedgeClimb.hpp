#pragma once
// The character's ledge sensor: a trigger on the character that starts a ledge sequence of the
// player when it meets a ledge, climb or hang marker.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Collider2D;
class PlayerController;
class TypeRegistry;

/// Sits on the trigger collider that is the player's LedgeCollider.
class LedgeClimb final : public Behaviour {
public:
    /// Registers the type and its scene field.
    static void Register(TypeRegistry& registry);

    static constexpr const char* kLedgeTag = "Ledge";
    static constexpr const char* kClimbTag = "LedgeClimb";
    static constexpr const char* kHangTag = "LedgeHang";

    Ref<PlayerController> player;  ///< the character whose sequences this sensor starts

    /// A marker entered the sensor: hop, climb or hang, unless a sequence already runs.
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    bool m_reportedMissingPlayer = false;
};

}  // namespace lh
