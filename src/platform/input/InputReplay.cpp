#include "platform/input/InputReplay.hpp"

#include "platform/input/InputState.hpp"

namespace lh {

InputReplay::InputReplay(Engine& engine, const InputRecording& recording, ScreenSetter screen)
    : m_engine(engine), m_recording(recording), m_screen(std::move(screen)) {
    if (m_screen && recording.screenWidth > 0 && recording.screenHeight > 0)
        m_screen(recording.screenWidth, recording.screenHeight);
    // Before the input layer applies its queue, as a feeder would. The input layer hooks
    // itself in on first use, which must not happen inside a frame.
    InputState::Of(engine);
    m_hook = engine.AddPhaseHook(FramePhase::Input, [this] { OnFrame(); },
                                 InputState::kApplyOrder - 1);
}

InputReplay::~InputReplay() { m_engine.RemovePhaseHook(m_hook); }

void InputReplay::OnFrame() {
    if (Finished()) return;
    InputState& input = InputState::Of(m_engine);
    using K = RecordedEvent::Kind;
    const auto& events = m_recording.events;
    for (; m_next < events.size() && events[m_next].frame <= m_frame; ++m_next) {
        const RecordedEvent& e = events[m_next];
        switch (e.kind) {
            case K::KeyDown: input.PressKey(e.key); break;
            case K::KeyUp: input.ReleaseKey(e.key); break;
            case K::PointerDown: input.PointerDown(e.at, e.id); break;
            case K::PointerUp: input.PointerUp(e.at, e.id); break;
            case K::TouchBegin: input.TouchBegin(e.id, e.at); break;
            case K::TouchEnd: input.TouchEnd(e.id, e.at); break;
            // A direct press on top of a bound key changes nothing while the key holds the
            // action, so the action goes down and up on exactly the recorded frames.
            case K::ActionDown: input.ActionPress(e.action); break;
            case K::ActionUp: input.ActionRelease(e.action); break;
            case K::Screen:
                if (m_screen) m_screen(static_cast<int>(e.at.x), static_cast<int>(e.at.y));
                break;
        }
    }
    ++m_frame;
}

}  // namespace lh
