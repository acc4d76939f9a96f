/*
 * Plays clips through sources assigned in the scene and lets callers reach the current player
 * without holding a reference to it. Awake stores the object in a per-engine service, instance()
 * and PlayShared read it from there, and OnDestroy takes it out. Scene bindings pass a clip's
 * name, which the Named methods resolve with ClipNamed before calling the play method that takes a
 * clip. The play and stop methods get their source through Require, so a missing source costs a
 * log line and the sound, not a crash.
 */
#include "flow/SoundManager.hpp"

#include <string>
#include <utility>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

namespace {

// The shared sound player belongs to the running engine, so each engine starts without one.
struct SoundManagerState final : EngineService {
    Ref<SoundManager> instance;
};

// A source the scene left empty is reported once per call site rather than crashing the caller.
AudioSource* Require(const Ref<AudioSource>& source, const char* field, const SoundManager& self) {
    if (AudioSource* s = source.Get()) return s;
    Log::Error("SoundManager on '" + self.gameObject().Path() + "': " + field +
               " is not set; the sound is skipped");
    return nullptr;
}

}  // namespace

void SoundManager::Register(TypeRegistry& registry) {
    using Self = SoundManager;
    // The string versions are bound under the plain names: a binding that calls "PlayEffect" with
    // "toggle" reaches PlayEffectNamed, while C++ callers that hold a clip call PlayEffect
    // directly.
    registry.Register<SoundManager>("SoundManager")
        .Field("effectSource", &Self::effectSource)
        .Field("effectSource2", &Self::effectSource2)
        .Field("loopSource", &Self::loopSource)
        .Field("loopSource1", &Self::loopSource1)
        .Field("buttonClick", &Self::buttonClick)
        .Field("toggle", &Self::toggle)
        .Field("LevelClear", &Self::LevelClear)
        .Field("levelfail", &Self::levelfail)
        .Field("jump", &Self::jump)
        .Field("coinpick", &Self::coinpick)
        .Field("parti", &Self::parti)
        .Field("explosion", &Self::explosion)
        .Field("unlock", &Self::unlock)
        .Field("footsteps", &Self::footsteps)
        .Field("loose", &Self::loose)
        .Field("celeb", &Self::celeb)
        .Method("PlayEffect", &Self::PlayEffectNamed)
        .Method("PlayEffect2", &Self::PlayEffect2Named)
        .Method("PlayLoop", &Self::PlayLoopNamed)
        .Method("PlayLoop1", &Self::PlayLoop1Named)
        .Method("StopLoop", &Self::StopLoop)
        .Method("StopLoop1", &Self::StopLoop1)
        .Method("Celebration", &Self::Celebration);
}

SoundManager* SoundManager::instance() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    // Three cases give null: no current engine, no state service in it yet, and a service whose
    // reference is empty. Callers have to check.
    const SoundManagerState* state = engine->FindService<SoundManagerState>();
    return state ? state->instance.Get() : nullptr;
}

// Overwrites whatever is stored, so with two players alive the later Awake wins.
void SoundManager::Awake() { engine().Service<SoundManagerState>().instance = this; }

void SoundManager::OnDestroy() {
    auto& state = engine().Service<SoundManagerState>();
    // If B wakes while A is still alive, the slot already holds B. Without this comparison,
    // destroying A afterwards would clear B's entry and PlayShared would find no player.
    if (state.instance == this) state.instance.Reset();
}

void SoundManager::PlayEffect(std::shared_ptr<AudioClip> clip) {
    if (AudioSource* source = Require(effectSource, "effectSource", *this))
        source->PlayOneShot(std::move(clip));
}

void SoundManager::PlayEffect2(std::shared_ptr<AudioClip> clip) {
    AudioSource* source = Require(effectSource2, "effectSource2", *this);
    // A request that arrives while the source is busy is dropped, not queued.
    if (!source || source->isPlaying()) return;
    source->PlayOneShot(std::move(clip));
}

void SoundManager::PlayLoop(std::shared_ptr<AudioClip> clip) {
    AudioSource* source = Require(loopSource, "loopSource", *this);
    if (!source) return;
    // Play takes no clip argument, so the clip has to be on the source first. A loop already set
    // on this source is replaced.
    source->clip = std::move(clip);
    source->Play();
}

void SoundManager::StopLoop() {
    AudioSource* source = Require(loopSource, "loopSource", *this);
    if (!source) return;
    source->Stop();
    // Drops the source's share of the clip; PlayLoop has to supply one again before the next loop.
    source->clip.reset();
}

// Uses its own source, so starting or stopping this loop leaves the one on loopSource alone.
void SoundManager::PlayLoop1(std::shared_ptr<AudioClip> clip) {
    AudioSource* source = Require(loopSource1, "loopSource1", *this);
    if (!source) return;
    source->clip = std::move(clip);
    source->Play();
}

void SoundManager::StopLoop1() {
    AudioSource* source = Require(loopSource1, "loopSource1", *this);
    if (!source) return;
    source->Stop();
    source->clip.reset();
}

void SoundManager::Celebration() {
    // Has to come before the draw: an empty list would give the range 0 to 0, and any index would
    // be out of bounds.
    if (celeb.empty()) {
        Log::Warning("SoundManager on '" + gameObject().Path() +
                     "': celeb holds no clip; no celebration sound");
        return;
    }
    // The upper bound is exclusive. With three clips the call is RandomRange(0, 3) and pick is 0,
    // 1 or 2, each a valid index.
    const int pick = engine().device().RandomRange(0, static_cast<int>(celeb.size()));
    PlayEffect(celeb[static_cast<std::size_t>(pick)]);
}

void SoundManager::PlayShared(const std::shared_ptr<AudioClip>& clip) {
    SoundManager* shared = instance();
    if (!shared) {
        // The clip may be null here too, in which case the message shows an empty name.
        Log::Warning("no SoundManager in the scene; sound '" + (clip ? clip->name() : "") +
                     "' is skipped");
        return;
    }
    shared->PlayEffect(clip);
}

std::shared_ptr<AudioClip> SoundManager::ClipNamed(std::string_view name) const {
    using Member = std::shared_ptr<AudioClip> SoundManager::*;
    // Holds pointers to members rather than clips, so one static table serves every instance and a
    // lookup reads the field's present value. A new clip field needs a row here as well as in
    // Register, or bindings cannot name it. The celeb field has another type, a list, and does not
    // fit.
    static constexpr std::pair<std::string_view, Member> kClips[] = {
        {"buttonClick", &SoundManager::buttonClick},
        {"toggle", &SoundManager::toggle},
        {"LevelClear", &SoundManager::LevelClear},
        {"levelfail", &SoundManager::levelfail},
        {"jump", &SoundManager::jump},
        {"coinpick", &SoundManager::coinpick},
        {"parti", &SoundManager::parti},
        {"explosion", &SoundManager::explosion},
        {"unlock", &SoundManager::unlock},
        {"footsteps", &SoundManager::footsteps},
        {"loose", &SoundManager::loose},
    };
    for (const auto& [clipName, member] : kClips) {
        // The match is exact and case-sensitive: "levelClear" does not find "LevelClear".
        if (clipName != name) continue;
        // A binding that names a clip the scene left empty would otherwise stay silent unseen.
        if (!(this->*member))
            Log::Warning("SoundManager on '" + gameObject().Path() + "': clip '" +
                         std::string(name) + "' is not set; the sound is skipped");
        return this->*member;
    }
    Log::Error("SoundManager on '" + gameObject().Path() + "': no clip named '" +
               std::string(name) + "'");
    return nullptr;
}

void SoundManager::PlayEffectNamed(const std::string& name) {
    // A null result has already been logged by ClipNamed, so this and the three methods below just
    // do nothing.
    if (auto clip = ClipNamed(name)) PlayEffect(std::move(clip));
}
void SoundManager::PlayEffect2Named(const std::string& name) {
    if (auto clip = ClipNamed(name)) PlayEffect2(std::move(clip));
}
void SoundManager::PlayLoopNamed(const std::string& name) {
    if (auto clip = ClipNamed(name)) PlayLoop(std::move(clip));
}
void SoundManager::PlayLoop1Named(const std::string& name) {
    if (auto clip = ClipNamed(name)) PlayLoop1(std::move(clip));
}

}  // namespace lh
