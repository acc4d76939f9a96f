/*
 * Works out how many pixels one canvas unit covers, registers the canvas with the UI world, and
 * reads the two scaling enums from scene data. Sizes or factors that are zero or negative fall
 * back to a scale of 1.
 */
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/EnumField.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh {

float Canvas::ScaleFactorFor(Vector2 screenSize) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize)
        return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    if (screenSize.x <= 0 || screenSize.y <= 0) return 1.0f;
    const float byWidth = screenSize.x / referenceResolution.x;
    const float byHeight = screenSize.y / referenceResolution.y;
    // A 2560x720 screen against 1280x720 gives ratios 2 and 1. Expand takes 1, for a canvas of
    // 2560x720 units; Shrink takes 2, for 1280x360.
    if (screenMatchMode == CanvasScreenMatchMode::Expand) return std::min(byWidth, byHeight);
    if (screenMatchMode == CanvasScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
    // Blending the two ratios on a log scale keeps the scale symmetric: a screen twice as wide
    // and half as high gives 1 at a match of 0.5.
    float logWidth = std::log2(byWidth);
    float logHeight = std::log2(byHeight);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For the same ratios the logs are 1 and 0, so a match of 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void Canvas::Awake() { UiWorld::Of(engine()).Add(*this); }

void FieldCodec<CanvasScaleMode>::Read(const nlohmann::json& j, CanvasScaleMode& out,
                                       FieldContext& ctx) {
    // The order must follow the enum, since the index found is cast to its value.
    static constexpr std::array<const char*, 2> kNames = {"ConstantPixelSize",
                                                          "ScaleWithScreenSize"};
    ReadEnumByName(j, out, kNames, ctx);
}

void FieldCodec<CanvasScreenMatchMode>::Read(const nlohmann::json& j, CanvasScreenMatchMode& out,
                                             FieldContext& ctx) {
    static constexpr std::array<const char*, 3> kNames = {"MatchWidthOrHeight", "Expand", "Shrink"};
    ReadEnumByName(j, out, kNames, ctx);
}

}  // namespace lh
