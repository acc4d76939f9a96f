#pragma once
// The showcase's settings panel: opens on the pause button (Escape, gamepad Start), pauses the
// game and shows the MREC placeholder while open, and switches music, sound and vibration.

#include <memory>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

class AudioClip;
class AudioSource;
class Image;
class Sprite;

class ShowcasePanel : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    Ref<GameObject> panel;                 ///< shown while open
    Ref<AudioSource> music;                ///< muted by the music switch
    std::vector<Ref<AudioSource>> sounds;  ///< muted by the sound switch
    std::shared_ptr<AudioClip> click;      ///< played on every press
    Ref<Image> musicIcon, soundIcon, vibrationIcon;
    std::shared_ptr<Sprite> musicOn, musicOff, soundOn, soundOff, vibrationOn, vibrationOff;

    /// Opens the panel when closed, closes it when open.
    void Toggle();
    void MusicBtn();
    void SoundBtn();
    void VibrationBtn();

    /// Closes what the panel opened when the scene goes.
    void OnDisable() override;

private:
    void Click();
    void SetMrec(bool shown);

    bool m_open = false, m_music = true, m_sound = true, m_vibration = true;
};

}  // namespace lh
