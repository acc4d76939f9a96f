#include "platform/desktop/ScenePresentGate.hpp"

namespace lh::desktop {

void ScenePresentGate::SceneChanged(double now) {
    m_holding = true;
    m_unstarted = true;
    m_since = now;
}

bool ScenePresentGate::ShouldPresent(double now, int missedImages) {
    if (!m_holding) return true;
    if (m_unstarted) {
        // Drawn between the load and the scene's first frame: never the picture to show.
        m_unstarted = false;
        return false;
    }
    if (missedImages > 0 && now - m_since < kMaxHoldSeconds) return false;
    m_holding = false;
    return true;
}

}  // namespace lh::desktop
