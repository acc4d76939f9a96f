#pragma once
// Keeps one background-music object alive across scene loads: the first stays, later copies
// destroy their own scene object.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// The surviving music holder. Main thread only.
class BgSoundController final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    /// The shared instance of the running engine, or null.
    static BgSoundController* Instance();

    /// Becomes the shared instance and survives scene loads, or removes its object when
    /// another one already is.
    void Awake() override;
    /// Gives up the shared instance when it is this one.
    void OnDestroy() override;
};

}  // namespace lh
