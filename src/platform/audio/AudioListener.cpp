/*
 * Forwards the global pause to the AudioWorld of the engine that Engine::Current returns.
 */
#include "platform/audio/AudioListener.hpp"

#include "platform/audio/AudioWorld.hpp"

namespace lh {

bool AudioListener::pause() { return AudioWorld::Of(Engine::Current()).paused(); }

void AudioListener::SetPause(bool paused) { AudioWorld::Of(Engine::Current()).SetPaused(paused); }

}  // namespace lh
