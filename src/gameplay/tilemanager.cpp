/*
 * Reveals a list of objects one by one after the player first enters the trigger, with count as
 * the position in the list.
 */
#include "gameplay/tilemanager.hpp"

#include <string>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/Collider2D.hpp"

namespace lh {

void tilemanager::Register(TypeRegistry& registry) {
    registry.Register<tilemanager>("tilemanager")
        .Field("tiles", &tilemanager::tiles)
        .Field("isshow", &tilemanager::isshow)
        .Field("count", &tilemanager::count)
        .Method("showtiles", &tilemanager::showtiles);
}

void tilemanager::OnTriggerEnter2D(Collider2D& other) {
    // isshow is set before the first reveal, so entering again cannot start a second chain.
    if (isshow || !other.gameObject().CompareTag("Player")) return;
    isshow = true;
    showtiles();
}

void tilemanager::showtiles() {
    // Ends the chain: with three tiles and count 0, the fourth call sees 3 and schedules nothing.
    if (count < 0 || count >= static_cast<std::int32_t>(tiles.size())) return;
    if (GameObject* tile = tiles[static_cast<std::size_t>(count)].Get())
        tile->SetActive(true);
    else
        Log::Error("tilemanager on " + gameObject().Path() + ": tiles[" + std::to_string(count) +
                   "] is missing; skipped");
    ++count;
    Invoke("showtiles", kInterval);
}

}  // namespace lh
