/*
 * Captures an engine's input frame by frame and moves the result to and from a JSON file. OnFrame
 * runs once per engine frame, after InputState has applied its queue, and appends that frame's
 * events to m_recording. Save turns the recording into JSON and swaps it into place, while Load
 * parses a file and hands it to FromJson, which checks each entry before keeping it. Both
 * directions share the kKindNames table and the limits in InputRecording. Events stay in frame
 * order throughout, because InputReplay walks them with a single index that only moves forward.
 */
#include "platform/input/InputRecorder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/JsonText.hpp"
#include "platform/input/InputState.hpp"

namespace lh {

namespace {

struct KindName {
    RecordedEvent::Kind kind;
    const char* name;
};
// These strings are the "do" values in recording files, so changing one makes existing files
// unreadable. A new Kind needs a row here: without it NameOf writes "?", which KindOf refuses on
// reading.
constexpr KindName kKindNames[] = {
    {RecordedEvent::Kind::KeyDown, "keyDown"},       {RecordedEvent::Kind::KeyUp, "keyUp"},
    {RecordedEvent::Kind::PointerDown, "pointerDown"}, {RecordedEvent::Kind::PointerUp, "pointerUp"},
    {RecordedEvent::Kind::TouchBegin, "touchBegin"}, {RecordedEvent::Kind::TouchEnd, "touchEnd"},
    {RecordedEvent::Kind::ActionDown, "actionDown"}, {RecordedEvent::Kind::ActionUp, "actionUp"},
    {RecordedEvent::Kind::Screen, "screen"},
};

const char* NameOf(RecordedEvent::Kind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "?";
}

// Matches the whole name, case included. On false `out` is left as it was.
bool KindOf(const std::string& name, RecordedEvent::Kind& out) {
    for (const KindName& k : kKindNames)
        if (name == k.name) {
            out = k.kind;
            return true;
        }
    return false;
}

// The kinds that carry both an id and a screen point; ToJson and FromJson use this to decide on
// "id" and "at".
bool IsPointer(RecordedEvent::Kind k) {
    using K = RecordedEvent::Kind;
    return k == K::PointerDown || k == K::PointerUp || k == K::TouchBegin || k == K::TouchEnd;
}

// Frame durations closer than this to frameTime are the same frame length.
constexpr float kDurationTolerance = 1e-6f;

// Reads a two-number array; false when it is not one or a number is beyond a float's range.
bool ReadPair(const nlohmann::json& j, Vector2& out) {
    // The shape is checked before any get, since get on a value that is not a number throws.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// A screen size of whole pixels within the limit; false when it is not one.
bool ReadSize(const nlohmann::json& j, Vector2& out) {
    constexpr float kMax = static_cast<float>(InputRecording::kMaxScreenSide);
    return ReadPair(j, out) && out.x >= 1 && out.y >= 1 && out.x <= kMax && out.y <= kMax;
}

// A frame's seconds as the engine plays them: at most kMaxFrameTime. A longer one is cut,
// with `longest` keeping the longest seen for the note.
float PlayableFrameTime(double seconds, double& longest) {
    if (seconds <= InputRecording::kMaxFrameTime) return static_cast<float>(seconds);
    // `longest` stays 0 as long as nothing is cut, and FromJson relies on that to tell whether a
    // note is due.
    longest = std::max(longest, seconds);
    return InputRecording::kMaxFrameTime;
}

// %g gives at most six significant digits, so even the largest double fits the buffer with room to
// spare; 0.25 becomes "0.25".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

// Looks up the exact frame number, so any frame without an entry, including one past the end, gets
// frameTime.
float InputRecording::FrameDuration(long frame) const {
    auto it = frameDurations.find(frame);
    return it == frameDurations.end() ? frameTime : it->second;
}

nlohmann::json InputRecording::ToJson() const {
    nlohmann::json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["frameTime"] = frameTime;
    j["frames"] = frames;
    // An unknown size is left out rather than written as 0, because FromJson refuses a side below
    // 1.
    if (screenWidth > 0 && screenHeight > 0) j["screen"] = {screenWidth, screenHeight};
    j["meta"] = meta;
    nlohmann::json list = nlohmann::json::array();
    for (const RecordedEvent& e : events) {
        // Each inner pair starts with a string, so the JSON library builds an object here and not
        // an array of arrays.
        nlohmann::json o = {{"frame", e.frame}, {"do", NameOf(e.kind)}};
        using K = RecordedEvent::Kind;
        if (e.kind == K::KeyDown || e.kind == K::KeyUp) o["key"] = std::string(KeyName(e.key));
        if (IsPointer(e.kind)) {
            o["id"] = e.id;
            o["at"] = {e.at.x, e.at.y};
        }
        if (e.kind == K::ActionDown || e.kind == K::ActionUp) o["action"] = e.action;
        // For Screen events `at` holds the size, cast back to int so the file shows whole pixels.
        if (e.kind == K::Screen) o["size"] = {static_cast<int>(e.at.x), static_cast<int>(e.at.y)};
        list.push_back(std::move(o));
    }
    j["events"] = std::move(list);
    if (!frameDurations.empty()) {
        nlohmann::json dt = nlohmann::json::object();
        // JSON object keys are text, so the frame number is written as a string and parsed back
        // with stol in FromJson.
        for (auto& [frame, seconds] : frameDurations) dt[std::to_string(frame)] = seconds;
        j["dt"] = std::move(dt);
    }
    return j;
}

// Clears `out` first and fills it while checking, so after a false return it may hold part of the
// recording and should not be played. "frames" is read before "events" and "dt" because both are
// checked against it.
bool InputRecording::FromJson(const nlohmann::json& j, InputRecording& out, std::string& error) {
    out = InputRecording{};
    // contains comes before every j["..."] here: on a const object the library's operator[] must
    // not be given a key that is absent.
    if (!j.is_object() || !j.contains("format") || j["format"] != kFormat) {
        error = std::string("not an input recording (\"format\" must be \"") + kFormat + "\")";
        return false;
    }
    // Only a JSON integer passes; 1.0 is a floating-point value to the library and is refused.
    if (!j.contains("version") || !j["version"].is_number_integer() ||
        j["version"].get<int>() != kVersion) {
        error = "\"version\": only version " + std::to_string(kVersion) + " is known";
        return false;
    }
    if (j.contains("frameTime")) {
        // As a double: a float would make 1e300 infinite before the check.
        if (!j["frameTime"].is_number() || !(j["frameTime"].get<double>() > 0)) {
            error = "\"frameTime\" must be a number of seconds above 0";
            return false;
        }
        double longest = 0;
        out.frameTime = PlayableFrameTime(j["frameTime"].get<double>(), longest);
        if (longest > 0)
            out.notes.push_back("\"frameTime\" " + Seconds(longest) +
                                " s is longer than a frame lasts; every frame plays " +
                                Seconds(kMaxFrameTime) + " s");
    }
    // 0 frames is valid and leaves no room for events, since each event needs a frame below this
    // count. The upper limit works out at 24 * 3600 * 240 = 20736000.
    if (!j.contains("frames") || !j["frames"].is_number_integer() || j["frames"].get<long>() < 0 ||
        j["frames"].get<long>() > kMaxFrames) {
        error =
            "\"frames\" must be a whole number of frames from 0 to " + std::to_string(kMaxFrames);
        return false;
    }
    out.frames = j["frames"].get<long>();
    if (j.contains("screen")) {
        Vector2 size;
        if (!ReadSize(j["screen"], size)) {
            error = "\"screen\" must be [width, height] in pixels, each 1 to " +
                    std::to_string(kMaxScreenSide);
            return false;
        }
        out.screenWidth = static_cast<int>(size.x);
        out.screenHeight = static_cast<int>(size.y);
    }
    if (j.contains("meta")) out.meta = j["meta"];
    // An absent list counts as an empty one. The conditional yields a temporary, and binding it to
    // a const reference keeps it alive until the function returns.
    const nlohmann::json& events = j.contains("events") ? j["events"] : nlohmann::json::array();
    if (!events.is_array()) {
        error = "\"events\" must be an array";
        return false;
    }
    long lastFrame = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const nlohmann::json& o = events[i];
        const std::string where = "events[" + std::to_string(i) + "]";
        RecordedEvent e;
        if (!o.is_object() || !o.contains("frame") || !o["frame"].is_number_integer()) {
            error = where + ": needs a whole \"frame\"";
            return false;
        }
        e.frame = o["frame"].get<long>();
        // Equal frames are allowed, as several events can share one. With "frames" 60, the
        // sequence 12, 12, 59 passes, while 12, 11 or a frame 60 fails. lastFrame starts at 0, so
        // negative frames fail as well. InputReplay needs this order: an early frame listed late
        // would be fed late.
        if (e.frame < lastFrame || e.frame >= out.frames) {
            error = where + ": frame " + std::to_string(e.frame) +
                    " is out of order or past the last frame (" + std::to_string(out.frames) + ")";
            return false;
        }
        lastFrame = e.frame;
        // KindOf also fills e.kind here, and the branches below depend on it.
        if (!o.contains("do") || !o["do"].is_string() || !KindOf(o["do"].get<std::string>(), e.kind)) {
            error = where + ": unknown \"do\" " + (o.contains("do") ? o["do"].dump() : "(missing)");
            return false;
        }
        using K = RecordedEvent::Kind;
        if (e.kind == K::KeyDown || e.kind == K::KeyUp) {
            std::optional<Key> key;
            // `key` stays empty both when the entry has no text and when the name is unknown, so
            // one check covers both.
            if (o.contains("key") && o["key"].is_string()) key = KeyFromName(o["key"].get<std::string>());
            if (!key) {
                error = where + ": unknown \"key\" " + (o.contains("key") ? o["key"].dump() : "(missing)");
                return false;
            }
            e.key = *key;
        } else if (IsPointer(e.kind)) {
            if (!o.contains("id") || !o["id"].is_number_integer() || !o.contains("at") ||
                !ReadPair(o["at"], e.at)) {
                error = where + ": needs a whole \"id\" and \"at\": [x, y]";
                return false;
            }
            e.id = o["id"].get<int>();
            bool touch = e.kind == K::TouchBegin || e.kind == K::TouchEnd;
            // The sign of the id must agree with the kind: touchEnd with id 0 and pointerDown with
            // id -1 pass, pointerDown with id 0 does not. InputState logs and drops a mouse event
            // with an id of 0 or more and a touch-down with a negative id, so such an entry would
            // not replay.
            if (touch != (e.id >= 0)) {
                error = where + ": fingers have ids 0 and up, mouse buttons negative ids";
                return false;
            }
        } else if (e.kind == K::ActionDown || e.kind == K::ActionUp) {
            if (!o.contains("action") || !o["action"].is_string() ||
                o["action"].get<std::string>().empty()) {
                error = where + ": needs an \"action\" name";
                return false;
            }
            e.action = o["action"].get<std::string>();
        } else {
            // Only Screen is left at this point; its size is stored in `at`.
            if (!o.contains("size") || !ReadSize(o["size"], e.at)) {
                error = where + ": needs \"size\": [width, height], each 1 to " +
                        std::to_string(kMaxScreenSide) + " pixels";
                return false;
            }
        }
        out.events.push_back(std::move(e));
    }
    if (j.contains("dt")) {
        if (!j["dt"].is_object()) {
            error = "\"dt\" must map frame numbers to seconds";
            return false;
        }
        double longest = 0;
        long cut = 0, firstCut = -1;
        for (auto& [key, value] : j["dt"].items()) {
            long frame = -1;
            try {
                std::size_t used = 0;
                frame = std::stol(key, &used);
                // stol stops at the first character that is not a digit, so "17x" gives 17 with
                // `used` 2 of 3 and is turned down here. Text with no number, or one too large for
                // a long, throws and ends the same way.
                if (used != key.size()) frame = -1;
            } catch (const std::exception&) {
                frame = -1;
            }
            // Unlike "frameTime", a duration of 0 is accepted here. The comparison is negated so
            // that NaN fails.
            if (frame < 0 || frame >= out.frames || !value.is_number() ||
                !(value.get<double>() >= 0)) {
                error = "\"dt\" entry \"" + key + "\": needs a frame number below \"frames\" and seconds";
                return false;
            }
            out.frameDurations[frame] = PlayableFrameTime(value.get<double>(), longest);
            if (value.get<double>() > kMaxFrameTime) {
                ++cut;
                // The library's default object sorts keys as text, so "10" comes before "9" and
                // the lowest frame has to be searched for. With {"9": 2, "10": 3}, if both are
                // over the limit, firstCut goes from 10 to 9, cut ends at 2 and longest at 3.
                if (firstCut < 0 || frame < firstCut) firstCut = frame;
            }
        }
        if (cut > 0)
            out.notes.push_back("\"dt\": " + std::to_string(cut) + " frame(s) from frame " +
                                std::to_string(firstCut) + " last longer than a frame (up to " +
                                Seconds(longest) + " s); each plays " + Seconds(kMaxFrameTime) +
                                " s");
    }
    return true;
}

bool InputRecording::Save(const std::filesystem::path& file, std::string& error) const {
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The stream lives in its own block so that it is closed before the rename; Windows in
        // particular can refuse to rename a file that is still open.
        std::ofstream outFile(temp, std::ios::trunc);
        if (!outFile) {
            error = "cannot write \"" + temp.string() + "\"";
            return false;
        }
        outFile << ToJson().dump(1) << '\n';
        // Output is buffered, so a full disk may only show once it is flushed. Checking here keeps
        // a half-written file from replacing a good one.
        if (!outFile.flush()) {
            error = "writing \"" + temp.string() + "\" failed";
            return false;
        }
    }
    std::error_code ec;
    // Replaces an existing file in one step, so until this succeeds the previous recording is
    // still there under its own name.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace \"" + file.string() + "\": " + ec.message();
        // remove overwrites `ec`, so the message above has to be built first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool InputRecording::Load(const std::filesystem::path& file, InputRecording& out,
                          std::string& error) {
    const std::string name = "\"" + file.string() + "\": ";
    std::error_code ec;
    // On some systems a folder opens as a stream and fails only when read, so it gets its own
    // message. A path that does not exist gives false here and is reported by the open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = name + "is a folder, not a recording";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // For an empty file the failure is set on `text`, not on `in`, so it passes the check below
    // and goes on to the parser.
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        error = name + "cannot be read";
        return false;
    }
    nlohmann::json j;
    if (!JsonText::Parse(text.str(), j, error)) {
        error = name + error;
        return false;
    }
    if (!FromJson(j, out, error)) {
        error = "\"" + file.string() + "\": " + error;
        return false;
    }
    return true;
}

InputRecorder::InputRecorder(Engine& engine, nlohmann::json meta, ScreenProbe screen)
    : m_engine(engine), m_screen(std::move(screen)) {
    m_recording.meta = std::move(meta);
    // Without a probe the size stays 0 by 0, which ToJson leaves out.
    if (m_screen) {
        auto [w, h] = m_screen();
        m_recording.screenWidth = w;
        m_recording.screenHeight = h;
    }
    // After the input layer applied this frame's events: they are what the frame saw. The
    // input layer hooks itself in on first use, which must not happen inside a frame.
    InputState::Of(engine);
    m_hook = engine.AddPhaseHook(FramePhase::Input, [this] { OnFrame(); },
                                 InputState::kApplyOrder + 1);
}

// The hook's lambda captures `this`, so it must be gone before the recorder is.
InputRecorder::~InputRecorder() { m_engine.RemovePhaseHook(m_hook); }

void InputRecorder::OnFrame() {
    // The old count is this frame's number and the new one the total, so every event stored below
    // has a frame less than `frames`, as FromJson demands.
    const long frame = m_recording.frames++;
    float dt = m_engine.time().unscaledDeltaTime;
    // Only durations that differ are stored. Against the default 1/60 s, a frame of 0.0171 s is
    // off by about 0.0004 and gets an entry; mere rounding noise does not.
    if (std::fabs(dt - m_recording.frameTime) > kDurationTolerance)
        m_recording.frameDurations[frame] = dt;
    using K = RecordedEvent::Kind;
    if (m_screen) {
        auto [w, h] = m_screen();
        bool changed = w != m_recording.screenWidth || h != m_recording.screenHeight;
        // The last size recorded, whether at the start or by an earlier change.
        for (auto it = m_recording.events.rbegin(); it != m_recording.events.rend(); ++it)
            if (it->kind == K::Screen) {
                // The latest Screen event overrides the comparison with the starting size. Start
                // at 1280x720, change to 1920x1080, then change back: the start size alone would
                // say nothing changed, but the last event shows that it did.
                changed = w != static_cast<int>(it->at.x) || h != static_cast<int>(it->at.y);
                break;
            }
        // A size with a zero side is skipped, as the file format cannot hold it. The next usable
        // size is then compared with the last one recorded.
        if (changed && w > 0 && h > 0) {
            RecordedEvent e;
            e.frame = frame;
            e.kind = K::Screen;
            e.at = {static_cast<float>(w), static_cast<float>(h)};
            m_recording.events.push_back(e);
        }
    }
    // Both a key and the action it drives arrive as events and both are recorded, in the order
    // they happened. InputReplay feeds both back.
    for (const InputEvent& in : InputState::Of(m_engine).FrameEvents()) {
        RecordedEvent e;
        e.frame = frame;
        switch (in.type) {
            case InputEvent::Type::KeyDown: e.kind = K::KeyDown; e.key = in.key; break;
            case InputEvent::Type::KeyUp: e.kind = K::KeyUp; e.key = in.key; break;
            case InputEvent::Type::PointerDown:
                // InputState reports mouse and touch with the same event type, and the sign of the
                // id tells them apart: negative is a mouse button, 0 and up a finger.
                e.kind = in.pointerId >= 0 ? K::TouchBegin : K::PointerDown;
                e.id = in.pointerId;
                e.at = in.position;
                break;
            case InputEvent::Type::PointerUp:
                e.kind = in.pointerId >= 0 ? K::TouchEnd : K::PointerUp;
                e.id = in.pointerId;
                e.at = in.position;
                break;
            case InputEvent::Type::ActionDown: e.kind = K::ActionDown; e.action = in.action; break;
            case InputEvent::Type::ActionUp: e.kind = K::ActionUp; e.action = in.action; break;
        }
        m_recording.events.push_back(std::move(e));
    }
}

}  // namespace lh
