#pragma once
// Keyframed animation of an object and its children: positions, rotations, scales, colours and
// sprites over time.
//
// Clip file (JSON), e.g. "anim/player_run.json":
//   {"loop": true, "length": 0.4,
//    "curves": [
//      {"path": "", "property": "sprite",
//       "keys": [{"time": 0, "value": "art/run0.png"}, {"time": 0.2, "value": "art/run1.png"}]},
//      {"path": "ArmL", "property": "rotation",
//       "keys": [{"time": 0, "value": [0, 0, -20]}, {"time": 0.2, "value": [0, 0, 20]}]}]}
// "path" names a child of the animated object ("" is the object itself, "Arm/Hand" a grandchild).
// "length" defaults to the time of the last key.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.hpp"
#include "platform/render/Sprite.hpp"

namespace lh {

/// What a curve animates on its target object.
enum class AnimatedProperty {
    Position,  ///< transform's local position (linear)
    Rotation,  ///< transform's local Euler angles in degrees (linear, as written: no wrapping)
    Scale,     ///< transform's local scale (linear)
    Color,     ///< the SpriteRenderer's colour (linear)
    Sprite,    ///< the SpriteRenderer's sprite (holds each key until the next)
};

/// Name of a property as clip files write it ("position", "rotation", "scale", "color",
/// "sprite").
const char* AnimatedPropertyName(AnimatedProperty property);

/// One key of a curve: a time and the value for the curve's property.
struct AnimationKey {
    float time = 0;                  ///< seconds from the clip's start
    Vector3 vector;                  ///< Position, Rotation, Scale
    Color color;                     ///< Color
    std::shared_ptr<Sprite> sprite;  ///< Sprite
};

/// The keys of one property of one object, in ascending time.
struct AnimationCurve {
    /// Child of the animated object by path ("" the object itself, "Arm/Hand" a grandchild).
    std::string path;
    /// What the keys set.
    AnimatedProperty property = AnimatedProperty::Position;
    /// At least one key, in ascending time.
    std::vector<AnimationKey> keys;
};

/// An immutable animation clip, shared by every animator that plays it.
class AnimationClip {
public:
    /// `curves` with keys in ascending time; `length` in seconds, or below 0 for the time of
    /// the last key.
    AnimationClip(std::string name, std::vector<AnimationCurve> curves, bool loop,
                  float length = -1);

    /// The clip file's stem, or the state's name for a clip written in a controller.
    const std::string& name() const { return m_name; }
    /// Seconds.
    float length() const { return m_length; }
    /// A looping clip starts over at its end; another holds its last pose.
    bool isLooping() const { return m_loop; }
    /// The animated properties.
    const std::vector<AnimationCurve>& curves() const { return m_curves; }

    /// Time inside the clip for `time` seconds of play: wrapped for a looping clip, held at the
    /// length otherwise.
    float WrapTime(float time) const;
    /// The curve's value at `clipTime`: before the first key the first value, after the last
    /// the last, between two keys linear (a sprite holds the earlier key).
    static AnimationKey Sample(const AnimationCurve& curve, float clipTime);

private:
    std::string m_name;
    std::vector<AnimationCurve> m_curves;
    bool m_loop;
    float m_length;
};

}  // namespace lh
