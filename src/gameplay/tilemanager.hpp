#pragma once
// Shows a row of hidden tiles one by one once the character passes its trigger.

#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class TypeRegistry;

class tilemanager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    std::vector<Ref<GameObject>> tiles;  ///< shown in this order; inactive at first
    bool isshow = false;                 ///< the reveal has been started
    std::int32_t count = 0;              ///< tiles shown so far

    void OnTriggerEnter2D(Collider2D& other) override;
    /// Shows the next tile and calls itself again after the interval, until all are shown.
    void showtiles();

    static constexpr float kInterval = 0.1f;  // seconds between two tiles
};

}  // namespace lh
