#pragma once
// Gives the gameplay scene the look and music of the selected level's world (the worlds file,
// levels/worlds.json, groups the levels): the background sprite, the sky colour behind it, a
// tint on the level's props and the music track. Entry k of each list belongs to world k.
//
// Scene fields:
//   "backgrounds": ["art/background/background.svg", ...]   "skies": ["#5db8f5ff", ...]
//   "tracks": ["audio/music.json", ...]                      "tints": ["#ffffffff", ...]
//   "tinted": ["shaking_tile", ...]    sprites whose name holds one of these take the tint
//   "background": "@Main Camera/Background#SpriteRenderer"   "camera": "@Main Camera#Camera"
//   "level": "@GameController#Main"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class AudioClip;
class Camera;
class Main;
class Sprite;
class SpriteRenderer;
class TypeRegistry;

/// One per gameplay scene. Main thread only.
class WorldLook final : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    std::vector<std::shared_ptr<Sprite>> backgrounds;
    std::vector<Color> skies;
    std::vector<std::shared_ptr<AudioClip>> tracks;
    std::vector<Color> tints;
    std::vector<std::string> tinted;
    Ref<SpriteRenderer> background;
    Ref<Camera> camera;
    Ref<Main> level;

    /// Dresses the scene for the world of the selected level, after the level controller has
    /// activated that level's root.
    void Start() override;

    /// The world index the look is taken from: the selected level's world, or -1 before Start.
    int world() const { return m_world; }

private:
    int m_world = -1;
};

}  // namespace lh
