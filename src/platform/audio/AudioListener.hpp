#pragma once
// The global pause of all sound, per running engine.

namespace lh {

/// The listener's switches for the system's code.
class AudioListener {
public:
    /// True while all sound of the running engine is paused.
    static bool pause();
    /// Pauses (true) or resumes (false) all sound; sounds keep their place and go on on resume.
    static void SetPause(bool paused);
};

}  // namespace lh
