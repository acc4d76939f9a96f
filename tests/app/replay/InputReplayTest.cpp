// Recording the input layer and playing it back: what behaviours see must repeat frame by
// frame; the file format's round trip and its errors; expectations against a run report.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/ReplayRun.hpp"
#include "platform/core/Engine.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputRecorder.hpp"
#include "platform/input/InputReplay.hpp"
#include "platform/input/InputState.hpp"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// What a behaviour could read from the input in one frame.
std::string Observe(Engine& engine) {
    // The string starts with six fixed places: Space held, Space pressed this frame, jump held,
    // jump pressed, jump released, left held. The number of touches and the frame's events follow.
    // Comparing such strings compares all of this at once, and a failure shows which place
    // differs.
    InputState& in = InputState::Of(engine);
    std::string s;
    s += in.GetKey(Key::Space) ? "S" : "-";
    s += in.GetKeyDown(Key::Space) ? "v" : ".";
    s += in.GetAction("jump") ? "J" : "-";
    s += in.GetActionDown("jump") ? "v" : ".";
    s += in.GetActionUp("jump") ? "^" : ".";
    s += in.GetAction("left") ? "L" : "-";
    s += std::to_string(in.touchCount());
    // One event reads as type, pointer id, whole-number x and action name. The x is cut to an
    // integer and y is left out, so a change in those would go unnoticed here.
    for (const InputEvent& e : in.FrameEvents())
        s += " " + std::to_string(static_cast<int>(e.type)) + ":" + std::to_string(e.pointerId) +
             "@" + std::to_string(static_cast<int>(e.position.x)) + e.action;
    return s;
}

/// Feeds a session with keys, a gamepad's actions, a mouse button and two fingers.
void Feed(InputState& in, int frame) {
    // The jump action has two holders that overlap: Space from frame 2 to 5 and the gamepad from
    // frame 3 to 7. The action must stay held until the last one lets go, which is the case most
    // easily lost in a recording.
    switch (frame) {
        case 2: in.PressKey(Key::Space); break;
        case 3: in.ActionPress("jump"); break;  // a gamepad joins while Space holds the action
        case 5: in.ReleaseKey(Key::Space); break;  // still held by the gamepad
        case 7: in.ActionRelease("jump"); break;
        case 8: in.PointerDown({100, 50}); in.TouchBegin(0, {300, 40}); break;
        case 9: in.TouchBegin(1, {900, 40}); in.ActionPress("left"); break;
        // Mouse and finger lift at another x than they went down, 101 after 100 and 310 after 300,
        // so a playback that reused the old position would be seen.
        case 11: in.PointerUp({101, 50}); in.TouchEnd(0, {310, 40}); break;
        case 12: in.TouchEnd(1, {905, 41}); in.ActionRelease("left"); break;
        default: break;
    }
}

TEST(InputReplay, PlaysBackWhatEveryFrameSawKeysActionsPointersAndTouches) {
    std::vector<std::string> original, replayed;
    InputRecording recording;
    {
        Engine engine;
        InputRecorder recorder(engine, {{"scene", "X"}});
        for (int f = 0; f < 15; ++f) {
            // Input is fed before the tick and observed after it, so each string shows the frame
            // that has just consumed that input. Playback must observe at the same point, or the
            // two lists would be shifted.
            Feed(InputState::Of(engine), f);
            engine.Tick(f == 4 ? 0.03f : kFrame);  // one slow frame
            original.push_back(Observe(engine));
        }
        recording = recorder.recording();
    }
    EXPECT_EQ(recording.frames, 15);
    EXPECT_EQ(recording.meta["scene"], "X");
    // Only a frame that differs from the usual length gets an entry of its own: 15 frames were
    // played, and frame 4 is the one stored.
    ASSERT_EQ(recording.frameDurations.size(), 1u);
    EXPECT_FLOAT_EQ(recording.FrameDuration(4), 0.03f);

    // Through the file format, then into a fresh engine.
    InputRecording loaded;
    std::string error;
    ASSERT_TRUE(InputRecording::FromJson(recording.ToJson(), loaded, error)) << error;
    EXPECT_EQ(loaded.events, recording.events);
    Engine engine;
    InputReplay replay(engine, loaded);
    // Nothing feeds this engine by hand: its input comes from the replay alone. The replay also
    // supplies the length of the coming frame, so it has to be asked before each tick.
    while (!replay.Finished()) {
        engine.Tick(replay.NextFrameDuration());
        replayed.push_back(Observe(engine));
    }
    EXPECT_EQ(replayed, original);
    // Fourteen frames of 1/60 s and one of 0.03 s make about 0.2633 s, which shows that the slow
    // frame kept its length.
    EXPECT_NEAR(engine.time().unscaledTime, 14 * kFrame + 0.03f, 1e-5);
    EXPECT_EQ(original[5].substr(0, 5), "-.J..");  // Space let go, the gamepad holds on
    EXPECT_EQ(original[7].substr(0, 5), "-.-.^");  // the gamepad let go
}

TEST(InputRecording, BadFilesNameTheEntryAtFault) {
    nlohmann::json good = {{"format", "ledgehop-input"}, {"version", 1}, {"frames", 10},
                           {"events", nlohmann::json::array({{{"frame", 1}, {"do", "keyDown"},
                                                              {"key", "Space"}}})}};
    struct Case {
        const char* what;
        // Changes one thing in a copy of the good recording, so that the refusal can be put down
        // to that change.
        std::function<void(nlohmann::json&)> spoil;
        const char* message;
    };
    // The good recording has 10 frames, numbered 0 to 9, so an event in frame 10 is the first one
    // past the end. 1e300 is a valid double but far above the largest float, about 3.4e38.
    // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if it were
    // simply converted to a signed one.
    const std::vector<Case> cases = {
        {"other format", [](auto& j) { j["format"] = "x"; }, "not an input recording"},
        {"newer version", [](auto& j) { j["version"] = 2; }, "\"version\""},
        {"no frame count", [](auto& j) { j.erase("frames"); }, "\"frames\""},
        {"event past the end", [](auto& j) { j["events"][0]["frame"] = 10; }, "events[0]: frame 10"},
        {"unknown kind", [](auto& j) { j["events"][0]["do"] = "wiggle"; }, "events[0]: unknown \"do\""},
        {"unknown key", [](auto& j) { j["events"][0]["key"] = "Spacebar"; }, "events[0]: unknown \"key\""},
        {"finger with a mouse id",
         [](auto& j) { j["events"][0] = {{"frame", 1}, {"do", "touchBegin"}, {"id", -1}, {"at", {1, 2}}}; },
         "events[0]: fingers have ids 0 and up"},
        {"events out of order",
         [](auto& j) { j["events"].push_back({{"frame", 0}, {"do", "keyUp"}, {"key", "Space"}}); },
         "events[1]: frame 0 is out of order"},
        {"bad duration", [](auto& j) { j["dt"] = {{"3", -1}}; }, "\"dt\" entry \"3\""},
        {"format of another type", [](auto& j) { j["format"] = 5; }, "not an input recording"},
        {"no format", [](auto& j) { j.erase("format"); }, "not an input recording"},
        {"more frames than a day holds",
         [](auto& j) { j["frames"] = InputRecording::kMaxFrames + 1; },
         "\"frames\" must be a whole number of frames from 0 to 20736000"},
        {"frame count beyond a long", [](auto& j) { j["frames"] = 18446744073709551615u; },
         "\"frames\""},
        {"screen beyond a float", [](auto& j) { j["screen"] = {1e300, 720}; },
         "\"screen\" must be"},
        {"screen event past the largest side",
         [](auto& j) {
             j["events"][0] = {{"frame", 1}, {"do", "screen"}, {"size", {16385, 720}}};
         },
         "events[0]: needs \"size\""},
        {"pointer beyond a float",
         [](auto& j) {
             // The id -1 belongs to the mouse and is refused only for fingers, so here it is the
             // position that is at fault.
             j["events"][0] = {{"frame", 1}, {"do", "pointerDown"}, {"id", -1}, {"at", {1e300, 2}}};
         },
         "events[0]: needs a whole \"id\" and \"at\""},
    };
    InputRecording out;
    std::string error;
    // The unspoiled recording has to load first; otherwise the cases below could all fail for a
    // reason of its own.
    ASSERT_TRUE(InputRecording::FromJson(good, out, error)) << error;
    for (const Case& c : cases) {
        nlohmann::json j = good;
        c.spoil(j);
        // A message left over from the case before could otherwise satisfy the search.
        error.clear();
        EXPECT_FALSE(InputRecording::FromJson(j, out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// The engine plays no frame longer than its longest one; a recording that says otherwise plays
// as the engine would have, and says so, instead of moving the game's clocks by ages.
TEST(InputRecording, FrameTimesBeyondTheLongestFramePlayAsItAndSaySo) {
    // Frame 3 lasts exactly the longest time allowed, 1/3 s. The limit itself is accepted as it
    // stands and leaves no note.
    const nlohmann::json plain = {{"format", "ledgehop-input"}, {"version", 1}, {"frames", 10},
                                  {"frameTime", 0.02},
                                  {"dt", {{"3", InputRecording::kMaxFrameTime}}}};
    InputRecording r;
    std::string error;
    ASSERT_TRUE(InputRecording::FromJson(plain, r, error)) << error;
    EXPECT_TRUE(r.notes.empty());
    EXPECT_FLOAT_EQ(r.FrameDuration(3), 1.0f / 3.0f);

    nlohmann::json j = plain;
    j["frameTime"] = 1e300;  // infinite as a float
    // Frames 5 and 7 are too long and are cut to the limit, while frame 6 keeps its 0.01 s. The
    // note sums them up in one line: two frames, the first of them 5, the longest 1e+30 s.
    j["dt"] = {{"7", 1e30}, {"5", 2.5}, {"6", 0.01}};
    ASSERT_TRUE(InputRecording::FromJson(j, r, error)) << error;
    EXPECT_EQ(r.frameTime, InputRecording::kMaxFrameTime);
    EXPECT_EQ(r.FrameDuration(5), InputRecording::kMaxFrameTime);
    EXPECT_EQ(r.FrameDuration(7), InputRecording::kMaxFrameTime);
    EXPECT_FLOAT_EQ(r.FrameDuration(6), 0.01f);
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "\"frameTime\" 1e+300 s is longer than a frame lasts; every frame "
                           "plays 0.333333 s",
                           "\"dt\": 2 frame(s) from frame 5 last longer than a frame (up to "
                           "1e+30 s); each plays 0.333333 s"}));
}

// What Load refuses before a recording's entries are read: each names the file, and a broken
// text says where it breaks.
TEST(InputRecording, LoadRefusesFoldersAndBrokenTextNamingFileAndPlace) {
    // A random number in the name keeps test programs running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() /
               ("ledgehop-replay-load-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir / "folder.json");
    std::string deep;
    // Objects are opened 100000 deep and never closed, so the loader has to stop at its depth
    // limit before it reaches the end. The text before them is 64 characters long and holds the
    // first level; each further level takes 6. Level 257, the first one too deep, therefore opens
    // at column 64 + 255 * 6 + 1 = 1595.
    for (int i = 0; i < 100000; ++i) deep += "{\"a\": ";
    struct Case {
        const char* file;
        std::string text;  // empty: the file is the folder made above
        std::string message;
    };
    // Columns count from 1 and point at the piece that cannot be read: the second comma is the
    // 14th character of its line, and 1e999 begins at the 54th.
    const std::vector<Case> cases = {
        {"folder.json", "", "is a folder, not a recording"},
        {"comma.json", "{\"format\": \"ledgehop-input\",\n \"frames\": 3,, }",
         "not valid JSON at line 2, column 14: syntax error while parsing object key - unexpected "
         "','; expected string literal"},
        {"huge.json", "{\"format\": \"ledgehop-input\", \"version\": 1, \"frames\": 1e999}",
         "not valid JSON at line 1, column 54: number overflow parsing '1e999'"},
        {"deep.json",
         "{\"format\": \"ledgehop-input\", \"version\": 1, \"frames\": 1, \"meta\": " + deep,
         "arrays and objects nested deeper than 256 levels at line 1, column 1595"},
    };
    for (const Case& c : cases) {
        if (!c.text.empty()) std::ofstream(dir / c.file) << c.text;
        InputRecording out;
        std::string error;
        EXPECT_FALSE(InputRecording::Load(dir / c.file, out, error)) << c.file;
        // The whole message is compared, not a part of it, so its wording and the quoted path in
        // front are fixed by this test.
        EXPECT_EQ(error, "\"" + (dir / c.file).string() + "\": " + c.message) << c.file;
    }
    std::filesystem::remove_all(dir);
}

TEST(InputRecording, SavesAndLoadsAFileAndReportsAMissingOne) {
    auto dir = std::filesystem::temp_directory_path() / "ledgehop-replay-test";
    std::filesystem::create_directories(dir);
    InputRecording r;
    r.frames = 3;
    r.screenWidth = 800;
    r.screenHeight = 600;
    r.meta = {{"scene", "GamePlay"}};
    // An action is recorded by its name in the last field; it has no key.
    r.events.push_back({1, RecordedEvent::Kind::ActionDown, Key::None, 0, {}, "jump"});
    std::string error;
    ASSERT_TRUE(r.Save(dir / "r.json", error)) << error;
    // Loading goes into a second object, so that the values compared must have come from the file.
    InputRecording back;
    ASSERT_TRUE(InputRecording::Load(dir / "r.json", back, error)) << error;
    EXPECT_EQ(back.events, r.events);
    EXPECT_EQ(back.screenWidth, 800);
    EXPECT_EQ(back.meta, r.meta);
    EXPECT_FALSE(InputRecording::Load(dir / "missing.json", back, error));
    EXPECT_NE(error.find("missing.json"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(ReplayExpectation, EveryExpectedKeyMustMatchTheReport) {
    nlohmann::json report = {{"scene", "GamePlay"}, {"level", 1}, {"result", "won"},
                             {"adsShown", {{"rewarded", 1}, {"interstitial", 2}}}};
    // The report may hold more than is expected, at the top as well as inside adsShown: the level
    // and the interstitial count are not mentioned here and do no harm.
    EXPECT_TRUE(ExpectationMismatches({{"scene", "GamePlay"}, {"result", "won"}}, report).empty());
    EXPECT_TRUE(ExpectationMismatches({{"adsShown", {{"rewarded", 1}}}}, report).empty());
    auto wrong = ExpectationMismatches(
        {{"result", "failed"}, {"adsShown", {{"rewarded", 2}}}, {"coins", 10}}, report);
    // JSON objects keep their keys sorted, so the mismatches come out by name and not in the order
    // written above: adsShown, coins, result. A nested key is shown with its path, joined by a
    // dot.
    EXPECT_EQ(wrong, (std::vector<std::string>{"adsShown.rewarded: expected 2, got 1",
                                               "coins: expected 10, the report has no such key",
                                               "result: expected \"failed\", got \"won\""}));
}

TEST(ReplayMeta, NeedsASceneAndAnExpectation) {
    ReplayMeta m;
    std::string error;
    EXPECT_TRUE(ReplayMeta::FromJson(
        {{"scene", "GamePlay"}, {"level", 2}, {"seed", 7}, {"expect", {{"result", "won"}}}}, m,
        error));
    EXPECT_EQ(m.level, 2);
    EXPECT_EQ(m.seed, 7u);
    EXPECT_FALSE(ReplayMeta::FromJson({{"scene", "GamePlay"}}, m, error));
    EXPECT_NE(error.find("meta.expect"), std::string::npos);
    // The expectation is present this time, so that the level is the only thing left to refuse.
    EXPECT_FALSE(ReplayMeta::FromJson({{"scene", "GamePlay"}, {"level", -1}, {"expect", {{"result", "won"}}}}, m, error));
    EXPECT_NE(error.find("meta.level"), std::string::npos);
}

// Recordings made before the assists existed have no "assists": both were off.
TEST(ReplayMeta, SaysWhichAssistsWereOnAndOldFilesMeanOff) {
    const nlohmann::json base = {{"scene", "GamePlay"}, {"expect", {{"result", "won"}}}};
    ReplayMeta m;
    std::string error;
    ASSERT_TRUE(ReplayMeta::FromJson(base, m, error)) << error;
    EXPECT_FALSE(m.coyoteTime);
    EXPECT_FALSE(m.jumpBuffer);

    // Just one of the two assists is on, so a round trip that mixed them up would be caught. The
    // scene and expectation loaded from base are still in m, and the copy needs them to load at
    // all.
    m.jumpBuffer = true;
    ReplayMeta back;
    ASSERT_TRUE(ReplayMeta::FromJson(m.ToJson(), back, error)) << error;
    EXPECT_FALSE(back.coyoteTime);
    EXPECT_TRUE(back.jumpBuffer);

    struct Bad {
        nlohmann::json assists;
        const char* named;
    };
    // Three ways to be wrong: assists that are no object, a number where true or false belongs,
    // and an assist nobody knows. The error must give the full path down to the entry.
    for (const Bad& bad : {Bad{true, "meta.assists"}, Bad{{{"coyoteTime", 1}}, "meta.assists.coyoteTime"},
                           Bad{{{"doubleJump", true}}, "meta.assists.doubleJump"}}) {
        nlohmann::json j = base;
        j["assists"] = bad.assists;
        EXPECT_FALSE(ReplayMeta::FromJson(j, m, error)) << bad.named;
        EXPECT_NE(error.find(bad.named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lh

namespace lh {
namespace {

TEST(ReplayCommandLine, RecordReplayAndLevelOptions) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // "" when the line is fine
    };
    // Parsing only stores the file names; this test creates none of these recordings, and the good
    // lines are still accepted.
    const std::vector<Case> cases = {
        {{"--replay", "r.json"}, ""},
        {{"--scene", "GamePlay", "--level", "2", "--record", "r.json"}, ""},
        {{"--record", "a.json", "--replay", "b.json"}, "cannot both be given"},
        {{"--level", "-1"}, "--level needs a level index"},
        {{"--level", "x"}, "--level needs a level index"},
        {{"--replay"}, "--replay needs a recording"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"ledgehop"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine cl;
        std::string error = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cl);
        // The empty string is found in any text, so searching for it would pass whatever the error
        // said. A line that should be fine is therefore compared with equality.
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.args[0];
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << ": " << error;
        }
    }
    CommandLine cl;
    const char* argv[] = {"ledgehop", "--level", "2", "--record", "r.json"};
    // The 5 counts the entries of argv, the program's name included.
    ASSERT_EQ(ParseCommandLine(5, argv, cl), "");
    EXPECT_EQ(cl.level, 2);
    EXPECT_EQ(cl.record, std::filesystem::path("r.json"));
}

}  // namespace
}  // namespace lh
