#pragma once
// The shared player of the game's sound effects and effect loops: four sources and the named
// clips every other behaviour plays.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class AudioClip;
class AudioSource;
class TypeRegistry;

/// One per scene; the most recently created one serves every caller. Main thread only.
class SoundManager final : public Behaviour {
public:
    /// Registers the type, its scene fields and its methods.
    static void Register(TypeRegistry& registry);

    /// The most recently created sound player of the running engine, or null.
    static SoundManager* instance();

    // Sources, set in the scene.
    Ref<AudioSource> effectSource;   ///< one-shots; several may overlap
    Ref<AudioSource> effectSource2;  ///< one-shots that must not overlap
    Ref<AudioSource> loopSource;     ///< first loop (running footsteps)
    Ref<AudioSource> loopSource1;    ///< second loop

    // Clips, set in the scene.
    std::shared_ptr<AudioClip> buttonClick;
    std::shared_ptr<AudioClip> toggle;
    std::shared_ptr<AudioClip> LevelClear;
    std::shared_ptr<AudioClip> levelfail;
    std::shared_ptr<AudioClip> jump;
    std::shared_ptr<AudioClip> coinpick;
    std::shared_ptr<AudioClip> parti;
    std::shared_ptr<AudioClip> explosion;
    std::shared_ptr<AudioClip> unlock;
    std::shared_ptr<AudioClip> footsteps;
    std::shared_ptr<AudioClip> loose;
    std::vector<std::shared_ptr<AudioClip>> celeb;  ///< one picked at random by Celebration

    /// Becomes the shared instance.
    void Awake() override;
    /// Gives up the shared instance when it is still this one.
    void OnDestroy() override;

    /// Plays `clip` once on effectSource.
    void PlayEffect(std::shared_ptr<AudioClip> clip);
    /// Plays `clip` once on effectSource2 unless that source still plays.
    void PlayEffect2(std::shared_ptr<AudioClip> clip);
    /// Makes `clip` the clip of loopSource and starts it from the beginning.
    void PlayLoop(std::shared_ptr<AudioClip> clip);
    /// Stops loopSource and clears its clip.
    void StopLoop();
    /// PlayLoop on loopSource1.
    void PlayLoop1(std::shared_ptr<AudioClip> clip);
    /// StopLoop on loopSource1.
    void StopLoop1();
    /// Plays one clip of celeb, picked uniformly at random, on effectSource.
    void Celebration();

    /// Plays `clip` once on effectSource of the shared instance; logs and skips when there is
    /// no sound player or no effect source.
    static void PlayShared(const std::shared_ptr<AudioClip>& clip);

    /// The clip field called `name` ("toggle", "celeb" is not one); null with a warning when the
    /// scene left it empty, with an error line when no field has that name. Lets scene bindings
    /// name a clip: PlayEffect("toggle").
    std::shared_ptr<AudioClip> ClipNamed(std::string_view name) const;

private:
    void PlayEffectNamed(const std::string& name);
    void PlayEffect2Named(const std::string& name);
    void PlayLoopNamed(const std::string& name);
    void PlayLoop1Named(const std::string& name);
};

}  // namespace lh
