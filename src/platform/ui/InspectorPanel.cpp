/*
 * Keeps the inspector board's state: whether it may open, whether it is open, and which rows show.
 * Keys and the wheel change the scroll position through ScrollBy, and Clamp brings it back into
 * range after a change of content, screen size or position.
 */
#include "platform/ui/InspectorPanel.hpp"

#include <algorithm>
#include <utility>

namespace lh {

InspectorPanel& InspectorPanel::Current() { return Engine::Current().Service<InspectorPanel>(); }

void InspectorPanel::SetAvailable(bool available) {
    m_available = available;
    if (!available) m_open = false;
}

bool InspectorPanel::Open() {
    if (m_available) m_open = true;
    return m_open;
}

void InspectorPanel::SetContent(Content content) {
    m_content = std::move(content);
    Clamp();
}

void InspectorPanel::SetVisibleRows(int rows) {
    // At least one row, so a back-end that reports 0 still leaves a valid scroll range.
    m_visibleRows = std::max(1, rows);
    Clamp();
}

void InspectorPanel::ScrollBy(int rows) {
    m_firstRow += rows;
    Clamp();
}

void InspectorPanel::Clamp() {
    // With 10 rows and 4 visible the last first row is 6; with 3 rows the difference is -1 and
    // becomes 0. The cast comes before the subtraction because an unsigned difference would wrap.
    const int last = std::max(0, static_cast<int>(m_content.rows.size()) - m_visibleRows);
    m_firstRow = std::clamp(m_firstRow, 0, last);
}

bool InspectorPanel::HandleKey(Key key) {
    if (key == kToggleKey) {
        // Not taken while unavailable, so the game still sees the key.
        if (!m_available) return false;
        m_open = !m_open;
        return true;
    }
    if (!m_open) return false;
    switch (key) {
        case Key::Escape:
        case Key::GamepadB: Close(); return true;
        case Key::UpArrow:
        case Key::GamepadDpadUp:
        case Key::GamepadStickUp: ScrollBy(-1); return true;
        case Key::DownArrow:
        case Key::GamepadDpadDown:
        case Key::GamepadStickDown: ScrollBy(1); return true;
        case Key::LeftArrow:
        case Key::GamepadDpadLeft:
        case Key::GamepadStickLeft:
        case Key::GamepadLeftShoulder: PageBy(-1); return true;
        case Key::RightArrow:
        case Key::GamepadDpadRight:
        case Key::GamepadStickRight:
        case Key::GamepadRightShoulder: PageBy(1); return true;
        default: return false;
    }
}

bool InspectorPanel::Wheel(int notches) {
    if (!m_open) return false;
    ScrollBy(-notches * kWheelRows);
    return true;
}

}  // namespace lh
