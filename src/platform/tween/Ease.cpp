/*
 * Maps linear progress to eased progress with one closed formula for each curve, keeping no state.
 * Input is not clamped, so callers must keep t within 0..1.
 */
#include "platform/tween/Ease.hpp"

#include <cmath>

namespace lh {

float EaseValue(Ease ease, float t) {
    constexpr float kPi = 3.14159265358979323846f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        // Overshoots before settling: t = 0.5 gives u = -0.5 and a result of about 1.088.
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        // Four parabolas in turn, each shifted to its own low point. For t = 0.5 the second
        // applies: t becomes about -0.045, giving about 0.766.
        case Ease::OutBounce: {
            constexpr float n = 7.5625f, d = 2.75f;
            if (t < 1 / d) return n * t * t;
            if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
            if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
            t -= 2.625f / d;
            return n * t * t + 0.984375f;
        }
    }
    // Values outside the enum fall back to linear.
    return t;
}

}  // namespace lh
