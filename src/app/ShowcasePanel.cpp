/*
 * Runs a settings panel whose open state drives the panel object, the time scale and an MREC view
 * together. Toggle changes all three, and OnDisable undoes the time scale and the view if the
 * panel is still open. The three switch buttons each flip a flag, apply it and swap an icon, and
 * every button handler ends in Click.
 */
#include "app/ShowcasePanel.hpp"

#include "app/PresenterSet.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/Image.hpp"

namespace lh {

namespace {
// Showing and removing must use the same id, or the view would stay up after the panel closes.
constexpr std::uint64_t kPanelMrecId = 9003;
}

void ShowcasePanel::Register(TypeRegistry& registry) {
    registry.Register<ShowcasePanel>("ShowcasePanel")
        .Field("panel", &ShowcasePanel::panel)
        .Field("music", &ShowcasePanel::music)
        .Field("sounds", &ShowcasePanel::sounds)
        .Field("click", &ShowcasePanel::click)
        .Field("musicIcon", &ShowcasePanel::musicIcon)
        .Field("soundIcon", &ShowcasePanel::soundIcon)
        .Field("vibrationIcon", &ShowcasePanel::vibrationIcon)
        .Field("musicOn", &ShowcasePanel::musicOn)
        .Field("musicOff", &ShowcasePanel::musicOff)
        .Field("soundOn", &ShowcasePanel::soundOn)
        .Field("soundOff", &ShowcasePanel::soundOff)
        .Field("vibrationOn", &ShowcasePanel::vibrationOn)
        .Field("vibrationOff", &ShowcasePanel::vibrationOff)
        .Method("Toggle", &ShowcasePanel::Toggle)
        .Method("MusicBtn", &ShowcasePanel::MusicBtn)
        .Method("SoundBtn", &ShowcasePanel::SoundBtn)
        .Method("VibrationBtn", &ShowcasePanel::VibrationBtn);
}

// Plays on the first live source in `sounds` and stops there, so one press gives one click even
// with several sources.
void ShowcasePanel::Click() {
    for (auto& ref : sounds)
        if (AudioSource* s = ref.Get(); s && click && s->IsLive()) return s->PlayOneShot(click);
}

void ShowcasePanel::SetMrec(bool shown) {
    auto* banners = engine().Service<PresenterSet>().presenters.sim.banners;
    // The presenter is null when nothing can show banners; the panel then works without the view.
    if (!banners) return;
    if (shown)
        banners->ShowView({kPanelMrecId, sdk::sim::SimNetwork::AdMob, sdk::sim::SimFormat::Mrec,
                           "ca-app-pub-3940256099942544/6300978111",
                           sdk::sim::ViewAnchor::CenterRight, 300, 250, "Settings MREC"});
    else
        banners->RemoveView(kPanelMrecId);
}

void ShowcasePanel::Toggle() {
    m_open = !m_open;
    if (GameObject* p = panel.Get()) p->SetActive(m_open);
    // A scale of 0 stops scaled game time while the panel is open.
    Time::SetTimeScale(m_open ? 0.0f : 1.0f);
    SetMrec(m_open);
    Click();
}

void ShowcasePanel::MusicBtn() {
    m_music = !m_music;
    if (AudioSource* m = music.Get()) m->mute = !m_music;
    if (Image* i = musicIcon.Get()) i->sprite = m_music ? musicOn : musicOff;
    Click();
}

void ShowcasePanel::SoundBtn() {
    m_sound = !m_sound;
    // The sources take their new mute state before Click uses one of them.
    for (auto& ref : sounds)
        if (AudioSource* s = ref.Get()) s->mute = !m_sound;
    if (Image* i = soundIcon.Get()) i->sprite = m_sound ? soundOn : soundOff;
    Click();
}

void ShowcasePanel::VibrationBtn() {
    m_vibration = !m_vibration;
    // The device vibrates only when the switch turns on, which lets the user feel the new setting.
    if (m_vibration) engine().device().Vibrate();
    if (Image* i = vibrationIcon.Get()) i->sprite = m_vibration ? vibrationOn : vibrationOff;
    Click();
}

void ShowcasePanel::OnDisable() {
    // A closed panel must leave the time scale alone, since something else may have set it.
    if (!m_open) return;
    m_open = false;
    Time::SetTimeScale(1);
    SetMrec(false);
}

}  // namespace lh
