/*
 * Runs a countdown as a chain of delayed calls, with each Tick scheduling the next. OnEnable
 * starts the chain, and it ends when count drops below 0 or when a tick finds stop set. The
 * expiring tick swaps the revive panel for the fail panel and turns to the sound and settings
 * objects.
 */
#include "flow/timer.hpp"

#include <string>

#include "flow/MainCameraSettings.hpp"
#include "flow/SoundManager.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

namespace {

void SetActive(const Ref<GameObject>& object, bool active, const char* field, const timer& self) {
    if (GameObject* o = object.Get()) {
        o->SetActive(active);
        return;
    }
    Log::Error("timer on '" + self.gameObject().Path() + "': " + field + " is not set");
}

}  // namespace

void timer::Register(TypeRegistry& registry) {
    using Self = timer;
    registry.Register<timer>("timer")
        .Field("txt", &Self::txt)
        .Field("count", &Self::count)
        .Field("nothanks", &Self::nothanks)
        .Field("failpannel", &Self::failpannel)
        .Field("revivepannel", &Self::revivepannel)
        .Field("stop", &Self::stop)
        .Method("Tick", &Self::Tick)
        .Method("revive", &Self::revive);
}

void timer::OnEnable() {
    stop = false;
    // A tick still pending from an earlier opening of the panel would run a second chain
    // beside the new one and halve the time offered.
    CancelInvoke("Tick");
    Invoke("Tick", kTickSeconds);
}

void timer::Tick() {
    // Returning before the Invoke ends the chain, so a tick still pending after revive changes
    // nothing.
    if (stop) return;
    --count;
    // From 5 the ticks show 4, 3, 2, 1 and 0; the sixth brings -1 and opens the fail panel, six
    // tick lengths after the start.
    if (count < 0) {
        SetActive(failpannel, true, "failpannel", *this);
        SetActive(revivepannel, false, "revivepannel", *this);
        if (SoundManager* sound = SoundManager::instance())
            SoundManager::PlayShared(sound->loose);
        else
            Log::Warning("timer: no SoundManager in the scene; 'loose' is skipped");
        if (SettingPopup* settings = MainCameraSettings("timer")) settings->soundbgmoff();
    } else {
        if (Text* text = txt.Get())
            text->text = std::to_string(count);
        else
            Log::Error("timer on '" + gameObject().Path() + "': txt is not set");
        Invoke("Tick", kTickSeconds);
    }
    if (count == kDeclineShownAt) SetActive(nothanks, true, "nothanks", *this);
}

void timer::revive() {
    stop = true;
    // OnEnable leaves count alone, so the full time for the next opening is restored here.
    count = kStartCount;
}

}  // namespace lh
