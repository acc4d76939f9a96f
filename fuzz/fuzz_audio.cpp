// Sound descriptions (assets/audio/*.json): the input is read as a clip description, and a clip
// that names a generator is synthesised as the desktop back-end does at start-up. Synthesis is
// limited to a short stretch of the clip: its parameters are what this harness looks at, and a
// minute of music per input would leave no time for them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzScratch.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/desktop/SoundSynth.hpp"

namespace {
constexpr float kMaxSynthSeconds = 0.5f;  // seconds of samples made per input
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lh::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = lh::fuzz::WriteScratch("audio/fuzz.json", data, size);
    std::string error;
    auto clip = lh::AudioClip::Load(file, error);
    if (!clip || clip->generator().empty()) return 0;
    std::vector<std::int16_t> samples;
    lh::desktop::SoundSynth::Generate(clip->generator(), clip->parameters(),
                                      std::min(clip->length(), kMaxSynthSeconds),
                                      lh::desktop::SoundSynth::kSampleRate, samples, error);
    return 0;
}
