/*
 * Dresses a level from lists that hold one entry per world. Start takes the active level index
 * from the level controller, has LevelCatalog turn it into a world index, and uses that as the
 * position in each list. The lists are bounds-checked separately, so a short one does not keep the
 * others from being applied.
 */
#include "flow/WorldLook.hpp"

#include "platform/audio/AudioClip.hpp"

#include "flow/BgSoundController.hpp"
#include "flow/LevelCatalog.hpp"
#include "flow/Main.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {

void WorldLook::Register(TypeRegistry& registry) {
    registry.Register<WorldLook>("WorldLook")
        .Field("backgrounds", &WorldLook::backgrounds)
        .Field("skies", &WorldLook::skies)
        .Field("tracks", &WorldLook::tracks)
        .Field("tints", &WorldLook::tints)
        .Field("tinted", &WorldLook::tinted)
        .Field("background", &WorldLook::background)
        .Field("camera", &WorldLook::camera)
        .Field("level", &WorldLook::level);
}

void WorldLook::Start() {
    Main* main = level.Get();
    if (!main) {
        Log::Error("WorldLook on '" + gameObject().Path() + "': no level controller (\"level\")");
        return;
    }
    const int index = main->ActiveLevelIndex();
    const LevelCatalog worlds =
        LevelCatalog::Load(engine().AssetsDir(), static_cast<int>(main->Levels.size()));
    m_world = worlds.WorldOf(index);
    // Leaves the scene as it is when the level belongs to no world. It also guards the cast below,
    // which would turn -1 into a huge index.
    if (m_world < 0) return;
    const auto k = static_cast<std::size_t>(m_world);
    // A world past the end of a list keeps the scene's own look for that part.
    auto missing = [&](const char* list) {
        Log::Warning("WorldLook on '" + gameObject().Path() + "': \"" + list + "\" has no entry " +
                     std::to_string(m_world) + " for world \"" + worlds.worlds()[k].name + "\"");
    };
    if (k < backgrounds.size()) {
        if (SpriteRenderer* bg = background.Get()) bg->sprite = backgrounds[k];
    } else {
        missing("backgrounds");
    }
    if (k < skies.size()) {
        if (Camera* cam = camera.Get()) cam->backgroundColor = skies[k];
    } else {
        missing("skies");
    }
    // Unlike the other lists, a missing tint is not logged.
    if (k < tints.size() && index < static_cast<int>(main->Levels.size())) {
        if (GameObject* root = main->Levels[static_cast<std::size_t>(index)].Get())
            for (SpriteRenderer* r : root->GetComponentsInChildren<SpriteRenderer>(true)) {
                // Without a sprite there is no name to match.
                if (!r->sprite) continue;
                const std::string& name = r->sprite->name();
                // Matches any part of the name, so "shaking_tile" also covers "shaking_tile_2".
                // Empty entries are passed over because an empty string is found in every name and
                // would tint all the sprites.
                for (const std::string& part : tinted)
                    if (!part.empty() && name.find(part) != std::string::npos) {
                        // Replaces the renderer's colour, alpha included, instead of blending with
                        // it.
                        r->color = tints[k];
                        break;
                    }
            }
    }
    // The music object outlives scene loads: the track of the world replaces the one playing,
    // unless it is the same (a retry of a level keeps its music going).
    if (k < tracks.size()) {
        BgSoundController* music = BgSoundController::Instance();
        AudioSource* source = music ? music->gameObject().GetComponent<AudioSource>() : nullptr;
        // Compares names, not pointers, so the same track held as another clip object still counts
        // as unchanged and is not restarted.
        if (source && tracks[k] && (!source->clip || source->clip->name() != tracks[k]->name())) {
            // Read before the clip changes. Music that was silent stays silent, with the new track
            // in place for a later Play.
            const bool playing = source->isPlaying();
            source->clip = tracks[k];
            if (playing) source->Play();
        }
    } else {
        missing("tracks");
    }
}

}  // namespace lh
