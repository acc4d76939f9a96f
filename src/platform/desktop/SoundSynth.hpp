#pragma once
// The game's sounds, made at start-up from a few oscillators, envelopes, noise and sweeps, so no
// sound file has to be shipped. A clip description names a generator and its parameters
// ("audio/coinpick.json": {"length": 0.3, "generator": "coin", "parameters": {"pitch": 988}});
// the desktop back-end asks this synthesiser for its samples.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lh::desktop {

/// Makes mono 16-bit PCM for a named generator. Pure and thread-safe: the same request always
/// gives the same samples.
class SoundSynth {
public:
    /// Samples per second of the generated sounds.
    static constexpr int kSampleRate = 44100;
    /// Highest sample rate Generate accepts.
    static constexpr int kMaxSampleRate = 192000;

    /// The generators and the parameters each accepts (all optional):
    /// click {pitch}, toggle {pitch}, coin {pitch}, jump {from, to}, explosion {seed},
    /// footsteps {steps}, fanfare {root}, fail {root}, sparkle {root}, loose {root},
    /// celebration {variant}, whoosh {seed}, music {tempo, style: 0 grass, 1 snow, 2 caves}. Pitches and roots are in hertz,
    /// tempo in beats per minute; looping generators (footsteps, music) wrap their tails to the
    /// start so the loop has no seam.
    static const std::vector<std::string_view>& Generators();

    /// The samples of `generator` for `seconds` (above 0, at most AudioClip::kMaxLength) at
    /// `sampleRate` (8000 to kMaxSampleRate); false with `error` naming the generator or the
    /// parameter when one is unknown or has a wrong value.
    static bool Generate(const std::string& generator, const nlohmann::json& parameters,
                         float seconds, int sampleRate, std::vector<std::int16_t>& out,
                         std::string& error);
};

}  // namespace lh::desktop
