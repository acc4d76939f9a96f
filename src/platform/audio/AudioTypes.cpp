/*
 * Makes AudioSource and the clip loader known to the engine's registry.
 */
#include "platform/audio/AudioTypes.hpp"

#include <map>

#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"

namespace lh {

void RegisterAudioTypes(Engine& engine) {
    TypeRegistry& registry = engine.Registry();
    // A registered AudioSource stands for the whole registration; going on would install a second
    // loader with an empty cache.
    if (registry.Find(typeid(AudioSource))) return;
    registry.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
    // One clip object per file, so every source naming it shares it.
    auto cache = std::make_shared<std::map<std::string, std::shared_ptr<AudioClip>>>();
    registry.AssetLoader<AudioClip>([cache](const std::string& path, std::string& error) {
        if (auto it = cache->find(path); it != cache->end()) return it->second;
        auto clip = AudioClip::Load(path, error);
        // Failed loads are not cached, so the next request reads the file again. The key is the
        // path as given, and two spellings of it make two clips.
        if (clip) (*cache)[path] = clip;
        return clip;
    });
}

}  // namespace lh
