#pragma once
// A checkpoint: stores where the character restarts after a revival.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

class CheckPoint : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    /// Stores this checkpoint's world position in GameManager and marks it reached.
    void setPos();
};

}  // namespace lh
