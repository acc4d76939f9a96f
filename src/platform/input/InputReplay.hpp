#pragma once
// Plays a recording (InputRecorder.hpp) into an engine: each frame, before the input layer
// applies its queue, the events recorded for that frame are fed as the original feeder fed
// them, so keys, actions, pointers and touches reach bindings, buttons and behaviours alike.

#include <functional>

#include "platform/core/Engine.hpp"
#include "platform/input/InputRecorder.hpp"

namespace lh {

/// Feeds a recording into an engine from its next frame on. Main thread only.
class InputReplay {
public:
    /// Sets the screen size in pixels when the recording says it changed; unset: ignored.
    using ScreenSetter = std::function<void(int width, int height)>;

    /// `recording` must outlive the replay.
    InputReplay(Engine& engine, const InputRecording& recording, ScreenSetter screen = {});
    /// Stops feeding.
    ~InputReplay();
    InputReplay(const InputReplay&) = delete;
    InputReplay& operator=(const InputReplay&) = delete;

    /// Frames fed so far.
    long frame() const { return m_frame; }
    /// True once every recorded frame was fed.
    bool Finished() const { return m_frame >= m_recording.frames; }
    /// Duration the next frame must have to match the recording, in seconds.
    float NextFrameDuration() const { return m_recording.FrameDuration(m_frame); }

private:
    void OnFrame();

    Engine& m_engine;
    const InputRecording& m_recording;
    ScreenSetter m_screen;
    std::size_t m_next = 0;  // index of the next event to feed
    long m_frame = 0;
    int m_hook = 0;
};

}  // namespace lh
