/*
 * Answers what value a curve has at a given moment: a caller turns play time into clip time with
 * WrapTime, then passes that to Sample with a curve, and neither changes the clip.
 */
#include "platform/render/AnimationClip.hpp"

#include <algorithm>
#include <cmath>

namespace lh {

const char* AnimatedPropertyName(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Position: return "position";
        case AnimatedProperty::Rotation: return "rotation";
        case AnimatedProperty::Scale: return "scale";
        case AnimatedProperty::Color: return "color";
        case AnimatedProperty::Sprite: return "sprite";
    }
    return "?";
}

AnimationClip::AnimationClip(std::string name, std::vector<AnimationCurve> curves, bool loop,
                             float length)
    : m_name(std::move(name)), m_curves(std::move(curves)), m_loop(loop), m_length(length) {
    // A negative length becomes the latest last key among the curves, so curves ending at 0.2 and
    // 0.4 give 0.4; without any keys it stays 0.
    if (m_length < 0) {
        m_length = 0;
        for (auto& c : m_curves)
            if (!c.keys.empty()) m_length = std::max(m_length, c.keys.back().time);
    }
}

float AnimationClip::WrapTime(float time) const {
    if (m_length <= 0) return 0;
    if (!m_loop) return std::clamp(time, 0.0f, m_length);
    float t = std::fmod(time, m_length);
    // fmod keeps the sign of time: -0.1 in a 0.4 second clip gives -0.1, which is moved to 0.3.
    return t < 0 ? t + m_length : t;
}

AnimationKey AnimationClip::Sample(const AnimationCurve& curve, float clipTime) {
    const auto& keys = curve.keys;
    if (keys.empty()) return {};
    if (clipTime <= keys.front().time) return keys.front();
    if (clipTime >= keys.back().time) return keys.back();
    // The returns above leave clipTime strictly between the first and last key, so next is neither
    // begin nor end and next - 1 exists.
    auto next = std::upper_bound(keys.begin(), keys.end(), clipTime,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    if (curve.property == AnimatedProperty::Sprite) return a;
    float span = b.time - a.time;
    float f = span > 0 ? (clipTime - a.time) / span : 1.0f;
    AnimationKey out;
    out.time = clipTime;
    out.vector = Vector3::LerpUnclamped(a.vector, b.vector, f);
    out.color = {mathf::LerpUnclamped(a.color.r, b.color.r, f),
                 mathf::LerpUnclamped(a.color.g, b.color.g, f),
                 mathf::LerpUnclamped(a.color.b, b.color.b, f),
                 mathf::LerpUnclamped(a.color.a, b.color.a, f)};
    return out;
}

}  // namespace lh
