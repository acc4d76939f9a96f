#pragma once
// A sprite (or a plain colour) in the UI, optionally shown in part (a fill bar, a countdown ring).

#include <memory>

#include "platform/core/FieldCodec.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Graphic.hpp"

namespace lh {

/// An image stretched over its rect; without a sprite a rect of its colour.
class Image : public Graphic {
public:
    /// Whole image, or only the part fillAmount says.
    enum class Type { Simple, Filled };
    /// Which part a filled image shows.
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    /// The image; null draws a plain rect of the colour.
    std::shared_ptr<Sprite> sprite;
    /// Whole image or a filled part.
    Type type = Type::Simple;
    /// How a filled image is cut.
    FillMethod fillMethod = FillMethod::Radial360;
    /// Fraction shown by a filled image, 0..1 (values outside are clamped where it is used).
    float fillAmount = 1;
    /// Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial:
    /// 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    /// Radial fills turn clockwise.
    bool fillClockwise = true;
    /// Keep the sprite's aspect ratio inside the rect.
    bool preserveAspect = false;
};

/// Read by name ("Filled", "Horizontal").
template <>
struct FieldCodec<Image::Type> {
    /// "Simple" or "Filled".
    static void Read(const nlohmann::json& j, Image::Type& out, FieldContext& ctx);
};
template <>
struct FieldCodec<Image::FillMethod> {
    /// "Horizontal", "Vertical", "Radial90", "Radial180" or "Radial360".
    static void Read(const nlohmann::json& j, Image::FillMethod& out, FieldContext& ctx);
};

}  // namespace lh
