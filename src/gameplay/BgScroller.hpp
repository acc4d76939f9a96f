#pragma once
// Scrolls the background texture sideways at a constant rate.

#include "platform/core/Behaviour.hpp"

namespace lh {

class Material;
class TypeRegistry;

class BgScroller : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    Material* mat = nullptr;   ///< this renderer's own material, taken before the first frame
    float distance = 0.0f;     ///< accumulated texture offset, in texture widths
    float scrollSpeed = 0.5f;  ///< texture widths per second of frame time

    void Start() override;
    void Update() override;
};

}  // namespace lh
