#pragma once
// The low-memory switch: on a device with 2 GB of memory or less it hides `obj` (the ads
// manager in the start-up scene), otherwise it shows it. The first instance survives scene
// loads; later copies destroy their own object.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class TypeRegistry;

/// Hides `obj` on a low-memory device.
class smalldevice final : public Behaviour {
public:
    /// Memory at or below this many gigabytes counts as low.
    static constexpr float kLowMemoryLimitGB = 2.0f;
    /// Written when `obj` is hidden.
    static constexpr const char* kLowMemoryLine =
        "Device has 2 GB or less of RAM. Do not show ads.";

    /// Registers the type and its scene field.
    static void Register(TypeRegistry& registry);

    /// The shared instance of the running engine, or null.
    static smalldevice* Instance();

    /// Switched by the memory test.
    Ref<GameObject> obj;

    void Awake() override;
    void Start() override;

private:
    bool m_removed = false;  // a later copy that removes itself
};

}  // namespace lh
