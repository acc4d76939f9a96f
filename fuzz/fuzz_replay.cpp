// Replay files (--replay FILE): the input is written as a recording, read as the replay run
// reads it, and its first frames are fed into a fresh engine, so every recorded event kind
// reaches the input layer. A long recording is cut short: the length of a run is not what
// this harness looks for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.hpp"
#include "platform/core/Engine.hpp"
#include "platform/input/InputRecorder.hpp"
#include "platform/input/InputReplay.hpp"
#include "platform/input/InputTypes.hpp"

namespace {
constexpr long kMaxFramesPlayed = 120;  // two seconds of a run at 60 frames a second
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lh::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = lh::fuzz::WriteScratch("replay.json", data, size);
    lh::InputRecording recording;
    std::string error;
    if (!lh::InputRecording::Load(file, recording, error)) return 0;
    lh::Engine engine;
    lh::RegisterInputTypes(engine);
    engine.NewScene("Fuzz");
    int screenWidth = 0, screenHeight = 0;
    lh::InputReplay replay(engine, recording, [&](int w, int h) {
        screenWidth = w;
        screenHeight = h;
    });
    for (long i = 0; i < std::min(recording.frames, kMaxFramesPlayed) && !replay.Finished(); ++i)
        engine.Tick(replay.NextFrameDuration());
    return 0;
}
