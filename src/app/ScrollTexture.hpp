#pragma once
// Scrolls the texture of its object's renderer sideways at a constant rate: the background of
// the showcase (the game's own background scroller comes with the gameplay).

#include "platform/core/Behaviour.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

class ScrollTexture : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    float scrollSpeed = 0.02f;  ///< texture widths per second

    void Update() override;
};

}  // namespace lh
