#pragma once
// Easing curves of the tween facility.

namespace lh {

/// How a tween's progress maps onto its value. OutQuad is the facility's default.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine,
                  OutSine, InOutSine, OutBack, OutBounce };

/// The eased progress for linear progress `t` in 0..1 (0 maps to 0 and 1 to 1).
float EaseValue(Ease ease, float t);

}  // namespace lh
