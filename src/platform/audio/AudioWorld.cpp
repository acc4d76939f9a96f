/*
 * Keeps the clock that sounds are timed by and gathers the voices of the registered sources.
 */
#include "platform/audio/AudioWorld.hpp"

namespace lh {

AudioWorld& AudioWorld::Of(Engine& engine) {
    // Checked before Service, which makes the world on first use, so the hook is added once; a
    // second hook would run the clock at double speed.
    bool fresh = engine.FindService<AudioWorld>() == nullptr;
    AudioWorld& world = engine.Service<AudioWorld>();
    if (fresh)
        engine.AddPhaseHook(
            FramePhase::Input,
            [&world, &engine] { world.Advance(engine.time().unscaledDeltaTime); }, kClockOrder);
    return world;
}

void AudioWorld::Advance(float unscaledDelta) {
    if (!m_paused) m_clock += unscaledDelta;
}

void AudioWorld::Add(AudioSource& source) {
    std::erase_if(m_sources, [](const Ref<AudioSource>& s) { return !s; });
    m_sources.emplace_back(&source);
}

std::vector<AudioVoice> AudioWorld::Voices() const {
    std::vector<AudioVoice> out;
    for (const auto& ref : m_sources)
        if (AudioSource* s = ref.Get())
            for (auto& v : s->Voices()) out.push_back(std::move(v));
    return out;
}

}  // namespace lh
