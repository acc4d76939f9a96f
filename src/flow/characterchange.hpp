#pragma once
// Dresses a character in a hand: the sprites of its body parts come from one sprite set per hand.
// Serves the menu's preview, wearer and running characters, the character of a level and the
// hand pickups placed inside levels.
//
// Scene fields:
//   "characters": [{"items": ["art/hands/hand_00/head.svg", ...]}, ...]   one set per hand
//   "body1": ["@./Skin/head", ...]      body part k shows sprite k of the worn set
//   "body2": ["@./Skin/backArm", ...]   a second copy of body part k (may be null entries)
//   "ispick": false, "ismenu": false, "index": 0

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/FieldCodec.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class Sprite;
class TypeRegistry;

/// The sprites of one hand, indexed by body part. A character lists every hand but wears one or
/// two, so the scene gives only the paths (each checked to name a file in the assets folder) and
/// the sprites load, resolved inside the folder like every asset, when the hand is first worn.
struct change {
    /// The sprites, one per path; null until the hand is first worn, and for a null path.
    std::vector<std::shared_ptr<Sprite>> items;
    /// The sprites' paths inside the assets folder, as the scene names them; empty for null.
    std::vector<std::string> paths;
    /// True once `items` holds the sprites of `paths`.
    bool loaded = false;
};

/// Reads {"items": [sprite paths]} (or the bare array of paths) into a `change`; a path that is
/// absolute, climbs out of the assets folder or names no file fails here; an image that does not
/// read, or a link that leads out of the folder, when the hand is worn.
template <>
struct FieldCodec<change> {
    static void Read(const nlohmann::json& j, change& out, FieldContext& ctx);
};

/// The skin swap of a character. Main thread only.
class characterchange : public Behaviour {
public:
    /// Highest hand index a menu character may wear at random; hand 0 is never picked.
    static constexpr int kMenuHandMax = 14;

    /// Registers the type, its fields and the method swap(int).
    static void Register(TypeRegistry& registry);

    /// One sprite set per hand, indexed by hand index.
    std::vector<change> characters;
    /// First list of body-part objects with a sprite renderer.
    std::vector<Ref<GameObject>> body1;
    /// Second list; body part k of both lists shows sprite k.
    std::vector<Ref<GameObject>> body2;
    /// This character is a hand pickup inside a level.
    bool ispick = false;
    /// This character belongs to the menu and wears a random hand.
    bool ismenu = false;
    /// For a pickup: the hand it offers.
    int index = 0;

    /// Dresses in the selected hand; a pickup then dresses in its own hand and removes itself
    /// when that hand is owned; a menu character then dresses in a random hand 1..14.
    void Start() override;
    /// Dresses the character in hand x, loading its sprites the first time. A hand without a
    /// sprite set, a set with fewer sprites than body parts, or a sprite that does not load is
    /// reported naming the character (and the sprite); nothing changes then.
    void swap(int x);
};

}  // namespace lh
