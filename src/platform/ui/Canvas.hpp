#pragma once
// The root of a UI: covers the screen and scales its elements from a reference resolution.

#include "platform/core/Behaviour.hpp"
#include "platform/core/FieldCodec.hpp"
#include "platform/core/Math.hpp"

namespace lh {

/// How a canvas turns its units into screen pixels.
enum class CanvasScaleMode {
    ConstantPixelSize,    ///< one unit is scaleFactor pixels
    ScaleWithScreenSize,  ///< the reference resolution is stretched to the screen
};

/// How ScaleWithScreenSize fits the reference resolution to a screen of another shape.
enum class CanvasScreenMatchMode {
    MatchWidthOrHeight,  ///< scale by the width, the height, or a blend (matchWidthOrHeight)
    Expand,  ///< the canvas grows past the reference on one axis: all of it is always on screen
    Shrink,  ///< the canvas shrinks below the reference on one axis: the screen is filled
};

/// A screen-space UI root. Elements below it are laid out by their RectTransforms in canvas
/// units; the canvas covers the whole screen. While not live, nothing below it is drawn or hit.
/// A canvas inside another canvas lays out as an element of the outer one.
class Canvas : public Behaviour {
public:
    /// How canvas units become pixels.
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// Size in canvas units that the layout was made for (ScaleWithScreenSize).
    Vector2 referenceResolution{1280, 720};
    /// How the reference resolution meets a screen of another shape (ScaleWithScreenSize).
    CanvasScreenMatchMode screenMatchMode = CanvasScreenMatchMode::MatchWidthOrHeight;
    /// 0 scales by the width ratio, 1 by the height ratio, in between a blend on a log scale
    /// (MatchWidthOrHeight).
    float matchWidthOrHeight = 0.5f;
    /// Pixels per canvas unit (ConstantPixelSize).
    float scaleFactor = 1;
    /// Canvases draw in ascending order; higher is on top and is hit first.
    int sortingOrder = 0;

    /// Pixels per canvas unit on a screen of `screenSize` pixels.
    float ScaleFactorFor(Vector2 screenSize) const;

    /// Makes the canvas known to the UI world.
    void Awake() override;
};

/// Reads "ConstantPixelSize" or "ScaleWithScreenSize".
template <>
struct FieldCodec<CanvasScaleMode> {
    /// Fails naming the accepted names.
    static void Read(const nlohmann::json& j, CanvasScaleMode& out, FieldContext& ctx);
};

/// Reads "MatchWidthOrHeight", "Expand" or "Shrink".
template <>
struct FieldCodec<CanvasScreenMatchMode> {
    /// Fails naming the accepted names.
    static void Read(const nlohmann::json& j, CanvasScreenMatchMode& out, FieldContext& ctx);
};

}  // namespace lh
