#pragma once
// A tile that wiggles when the character lands on it, falls away and comes back.

#include <cstdint>

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

class tileshaker : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    std::int32_t shakecount = 0;  ///< wiggles done in the current shake
    bool isfall = false;          ///< from the first contact until the tile is back and solid

    void OnCollisionEnter2D(const Collision2D& collision) override;
    /// One step of the shake: a wiggle while fewer than three steps ran, then the fall.
    void shake();
    /// The wait away and the return; runs when the fall completes.
    void back();

    static constexpr float kWiggleDistance = 0.2f;   // world units
    static constexpr float kWiggleHalf = 0.15f;      // seconds, each way
    static constexpr std::int32_t kWiggles = 2;      // before the fall
    static constexpr float kFallDistance = 10.0f;    // world units
    static constexpr float kFallDuration = 0.5f;     // seconds
    static constexpr float kAwayDelay = 2.3f;        // seconds before the away tween
    static constexpr float kAwayTween = 0.2f;        // seconds
    static constexpr float kReturnDuration = 0.7f;   // seconds
};

}  // namespace lh
