/*
 * Turns the time since enabling into an image's fill, starting again from zero at each enable.
 */
#include "flow/LoadingBar.hpp"

#include <algorithm>

#include "flow/Loading.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Image.hpp"

namespace lh {

void LoadingBar::Register(TypeRegistry& registry) {
    registry.Register<LoadingBar>("LoadingBar").Field("bar", &LoadingBar::bar);
}

void LoadingBar::OnEnable() {
    m_elapsed = 0;
    if (!bar) Log::Error("LoadingBar on \"" + gameObject().Path() + "\": bar is not set");
    Show();
}

void LoadingBar::Update() {
    m_elapsed += Time::deltaTime();
    Show();
}

void LoadingBar::Show() {
    // With a wait of 2 seconds, 0.5 elapsed gives 0.25, and the clamp holds 1 afterwards. An unset
    // bar is skipped.
    if (Image* image = bar.Get())
        image->fillAmount = std::clamp(m_elapsed / Loading::kLoadDelaySeconds, 0.0f, 1.0f);
}

}  // namespace lh
