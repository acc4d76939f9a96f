#pragma once
// Dresses a character made of part sprites in one of several sprite sets (skins): part k of the
// character shows sprite k of the chosen set.
//
// Scene fields:
//   "folders": ["art/hands/hand_00", "art/hands/hand_01", ...]   one folder per set
//   "files":   ["head.svg", "torso.svg", ...]                     sprite k's file in every folder
//   "body1":   ["@./Skin/torso/head", ...]                        the part showing sprite k
//   "body2":   [...]                                              a second copy of part k
//   "index":   3                                                  the set worn from the start
// Both lists name objects with a SpriteRenderer; body2 may be shorter (or empty).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

class Sprite;

/// Swaps the sprites of a character's parts. Main thread only.
class SkinSwapper : public Behaviour {
public:
    /// Registers the type and its fields and the methods Swap(int) and Next().
    static void Register(TypeRegistry& registry);

    /// One folder per sprite set, inside the assets folder.
    std::vector<std::string> folders;
    /// The file of sprite k in each folder.
    std::vector<std::string> files;
    /// Part k shows sprite k.
    std::vector<Ref<GameObject>> body1;
    /// A second copy of part k (a back arm, a back leg) shows sprite k too.
    std::vector<Ref<GameObject>> body2;
    /// The set worn from the first frame.
    int index = 0;

    /// Dresses the character in `index` before its first frame.
    void Start() override;
    /// Dresses the character in set `set`. A set out of range, or a sprite that cannot be
    /// loaded, is reported naming it; the parts it would have changed keep their sprites.
    void Swap(int set);
    /// Dresses the character in the set after the one it wears (the first after the last).
    void Next();
    /// The set worn now (-1 before the first Swap).
    int current() const { return m_current; }

private:
    int m_current = -1;
};

}  // namespace lh
