#pragma once
// What every drawn component has: an on/off switch, a sorting place and a material.

#include <memory>
#include <string>

#include "platform/core/Component.hpp"
#include "platform/render/Material.hpp"

namespace lh {

/// Base of drawn components. Drawn while `enabled` and its object is active in the hierarchy.
class Renderer : public Component {
public:
    /// The sorting layer of the render settings; unknown names draw with "Default".
    static constexpr const char* kDefaultSortingLayer = "Default";

    /// Off: the renderer is not drawn.
    bool enabled = true;
    /// Sorting layer by name; layers draw in the order the render settings list them.
    std::string sortingLayerName = kDefaultSortingLayer;
    /// Order within the layer; higher draws on top.
    int sortingOrder = 0;
    /// The material, possibly shared with other renderers; null draws with the default look.
    std::shared_ptr<Material> sharedMaterial;

    /// Enabled and on an object active in the hierarchy.
    bool IsLive() const;
    /// This renderer's own material: the first call copies sharedMaterial (or the default look)
    /// and makes the copy the shared material of this renderer alone, so changes to it affect
    /// this renderer only.
    Material& material();

protected:
    Renderer() = default;
    void OnAttached() override;

private:
    std::shared_ptr<Material> m_instance;
};

}  // namespace lh
