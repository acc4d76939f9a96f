#include "ads/KitInspector.hpp"

#include "ads/AdConstants.hpp"
#include "ads/KitInspectorModel.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/InspectorPanel.hpp"

namespace lh {

void KitInspector::Register(TypeRegistry& registry) {
    registry.Register<KitInspector>("KitInspector");
}

void KitInspector::OnEnable() {
    // Debug mode only changes through the developer gesture, which ends the app.
    InspectorPanel::Current().SetAvailable(AdConstants::IsDebugBuild());
}

void KitInspector::LateUpdate() {
    InspectorPanel& panel = InspectorPanel::Current();
    const bool open = panel.isOpen();
    // Real time: the board stays live while the game is paused (time scale 0).
    const double now = Time::realtimeSinceStartup();
    if (open && (!m_wasOpen || now - m_filledAt >= kRefreshSeconds)) {
        panel.SetContent(KitInspectorModel::Layout(KitInspectorModel::Gather()));
        m_filledAt = now;
    }
    m_wasOpen = open;
}

bool KitInspector::Open() {
    if (InspectorPanel::Current().Open()) return true;
    Log::Warning("KitInspector: the inspector opens only in a development build or debug mode");
    return false;
}

}  // namespace lh
