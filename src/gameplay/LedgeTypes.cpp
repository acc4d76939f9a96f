/*
 * Passes one registry to four behaviours in turn; each adds its own type, so a new ledge behaviour
 * needs its own call here.
 */
#include "gameplay/LedgeTypes.hpp"

#include "gameplay/DownwardRaycast.hpp"
#include "gameplay/Jumperdouble.hpp"
#include "gameplay/LedgeClimb.hpp"
#include "gameplay/hangitem.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterLedgeTypes(TypeRegistry& registry) {
    LedgeClimb::Register(registry);
    hangitem::Register(registry);
    DownwardRaycast::Register(registry);
    Jumperdouble::Register(registry);
}

}  // namespace lh
