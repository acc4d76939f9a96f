#pragma once
// The 32 named layers of an engine.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lh {

/// Names of layers 0 to 31; an unnamed layer has an empty name.
class LayerTable {
public:
    static constexpr int kCount = 32;
    LayerTable() {
        m_names[0] = "Default";
        m_names[1] = "TransparentFX";
        m_names[2] = "Ignore Raycast";
        m_names[4] = "Water";
        m_names[5] = "UI";
    }
    /// Index of the named layer, or -1.
    int NameToLayer(std::string_view name) const {
        if (name.empty()) return -1;
        for (int i = 0; i < kCount; ++i)
            if (m_names[i] == name) return i;
        return -1;
    }
    /// Name of a layer; empty when unnamed or out of range.
    const std::string& LayerToName(int layer) const {
        static const std::string kNone;
        return layer >= 0 && layer < kCount ? m_names[layer] : kNone;
    }
    /// Names a layer; false when the index is out of range.
    bool SetName(int layer, std::string name) {
        if (layer < 0 || layer >= kCount) return false;
        m_names[layer] = std::move(name);
        return true;
    }
    /// Bit mask of the named layers; unknown names add nothing.
    unsigned GetMask(std::initializer_list<std::string_view> names) const {
        unsigned mask = 0;
        for (auto n : names)
            if (int i = NameToLayer(n); i >= 0) mask |= 1u << i;
        return mask;
    }

private:
    std::array<std::string, kCount> m_names;
};

}  // namespace lh
