#pragma once
// Records what the input layer sees, frame by frame, so a session can be played again exactly:
// keys, mouse buttons and touches with their screen points, the named actions (whatever
// drives them: keys, gamepads, on-screen controls), screen size changes and frame durations.
//
// A recording file (JSON):
//   {"format": "ledgehop-input", "version": 1, "frameTime": 0.016667, "frames": 2400,
//    "screen": [1280, 720], "meta": {...},
//    "events": [{"frame": 12, "do": "keyDown", "key": "Space"},
//               {"frame": 40, "do": "pointerDown", "id": -1, "at": [640, 90]},
//               {"frame": 41, "do": "touchEnd", "id": 0, "at": [640, 90]},
//               {"frame": 50, "do": "actionDown", "action": "jump"},
//               {"frame": 60, "do": "screen", "size": [1920, 1080]}],
//    "dt": {"17": 0.0171}}
// "frame" counts from 0, the first frame recorded. "dt" lists only frames whose duration
// differs from frameTime. "meta" is the caller's (what to load, what to expect); the input
// layer keeps it as it is. A frame time longer than the engine's longest frame is read as that
// longest frame, as the engine would have played it, and the recording notes it.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Key.hpp"

namespace lh {

/// One input event of a recording.
struct RecordedEvent {
    /// What happened; touches and mouse buttons are told apart so a replay feeds them alike.
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerUp,
        TouchBegin,
        TouchEnd,
        ActionDown,
        ActionUp,
        Screen
    };
    long frame = 0;        ///< frames since the recording started, from 0
    Kind kind = Kind::KeyDown;
    Key key = Key::None;   ///< KeyDown, KeyUp
    int id = 0;            ///< pointer id (negative: mouse button) or finger id
    Vector2 at;            ///< screen point in pixels, origin bottom-left; Screen: the size
    std::string action;    ///< ActionDown, ActionUp
    bool operator==(const RecordedEvent&) const = default;
};

/// A whole recording.
struct InputRecording {
    static constexpr const char* kFormat = "ledgehop-input";
    static constexpr int kVersion = 1;
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;  // seconds
    /// Longest frame a recording plays, in seconds: the engine clamps any longer one to this.
    static constexpr float kMaxFrameTime = TimeState{}.maximumDeltaTime;
    /// Most frames a recording may hold: a day of frames at 240 a second.
    static constexpr long kMaxFrames = 24L * 3600 * 240;
    /// Largest screen side a recording may name, in pixels.
    static constexpr int kMaxScreenSide = 16384;

    float frameTime = kDefaultFrameTime;  ///< seconds of a frame not listed in frameDurations
    long frames = 0;                      ///< frames recorded
    int screenWidth = 0, screenHeight = 0;  ///< pixels at the start; 0: unknown
    nlohmann::json meta = nlohmann::json::object();  ///< the caller's description of the run
    std::vector<RecordedEvent> events;    ///< in frame order, in the order they were applied
    std::map<long, float> frameDurations; ///< frames that lasted other than frameTime
    /// What reading changed so the file plays (frame times cut to kMaxFrameTime), a line each;
    /// not written back.
    std::vector<std::string> notes;

    /// Duration of frame `frame` in seconds.
    float FrameDuration(long frame) const;
    /// The recording as JSON in the file format above.
    nlohmann::json ToJson() const;
    /// Reads a recording; false with `error` naming the entry at fault.
    static bool FromJson(const nlohmann::json& j, InputRecording& out, std::string& error);
    /// Writes the file through a temporary beside it; false with `error` naming the file.
    bool Save(const std::filesystem::path& file, std::string& error) const;
    /// Reads a file; false with `error` naming the file and the entry at fault.
    static bool Load(const std::filesystem::path& file, InputRecording& out, std::string& error);
};

/// Records the input of an engine from the next frame on. Main thread only.
class InputRecorder {
public:
    /// Screen size in pixels, asked once a frame; unset: no screen size is recorded.
    using ScreenProbe = std::function<std::pair<int, int>()>;

    /// Starts recording `engine`'s input; `meta` is kept in the recording as it is.
    InputRecorder(Engine& engine, nlohmann::json meta = nlohmann::json::object(),
                  ScreenProbe screen = {});
    /// Stops recording (the recording stays readable).
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// What was recorded so far.
    const InputRecording& recording() const { return m_recording; }
    /// Replaces the caller's description (e.g. with what the run turned out to be).
    void SetMeta(nlohmann::json meta) { m_recording.meta = std::move(meta); }
    /// Writes what was recorded so far; false with `error` naming the file.
    bool Save(const std::filesystem::path& file, std::string& error) const {
        return m_recording.Save(file, error);
    }

private:
    void OnFrame();

    Engine& m_engine;
    ScreenProbe m_screen;
    InputRecording m_recording;
    int m_hook = 0;
};

}  // namespace lh
