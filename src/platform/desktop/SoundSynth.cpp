/*
 * Turns a generator's name, JSON parameters and a length into 16-bit samples of one channel.
 * Generate checks the request, builds a Mix of that length and a Params reader, and runs the
 * function that Table holds for the name. That function reads its parameters, adds Notes to the
 * mix and returns a peak level, to which Pcm scales the whole, so volumes count only relative to
 * each other within one sound. Params keeps its first error while the generator runs on, and
 * Generate looks at it afterwards. Noise comes from seeds, so equal requests give equal samples.
 */
#include "platform/desktop/SoundSynth.hpp"

#include "platform/audio/AudioClip.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace lh::desktop {

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

/// One sounding event: an oscillator (or noise) with a pitch glide, an envelope and a filter.
struct Note {
    double start = 0, length = 0.1;  // seconds
    double freq = 440;               // hertz at the start
    double freqEnd = 0;              // hertz at the end (exponential glide); 0 holds the pitch
    Wave wave = Wave::Sine;
    double volume = 0.5;
    double attack = 0.004, release = 0.03;  // seconds of linear fade in and out
    double decay = 0;                       // 1/s exponential fall after the attack
    double duty = 0.5;                      // share of a square period spent high
    double vibrato = 0;                     // depth in semitones
    double vibratoRate = 5.5;               // hertz
    double cutoff = 0, cutoffEnd = 0;       // one-pole low-pass in hertz; 0: none
    std::uint32_t seed = 1;                 // of the noise
};

// Note 69 is 440 Hz and 12 steps double the frequency: 81 gives 880 Hz and 57 gives 220 Hz.
// Fractions are allowed.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
double Semitones(double freq, double steps) { return freq * std::pow(2.0, steps / 12.0); }

/// A mix of notes. A circular buffer wraps what rings past its end onto its start, which makes
/// a loop without a seam.
class Mix {
public:
    // The buffer has at least one sample, however short the length, because Add takes indices
    // modulo its size in a circular mix.
    Mix(int rate, double seconds, bool circular)
        : m_rate(rate),
          m_samples(static_cast<std::size_t>(std::max<long>(1, std::lround(seconds * rate))), 0.0f),
          m_circular(circular) {}

    // The length after rounding to whole samples, which can differ slightly from the one asked
    // for.
    double seconds() const { return static_cast<double>(m_samples.size()) / m_rate; }

    // Renders one note sample by sample through oscillator, low-pass and envelope, and adds it to
    // what the buffer already holds, so notes may overlap. Phase, filter and noise state start
    // afresh for each note; nothing carries over from an earlier call.
    void Add(const Note& n) {
        const long first = std::lround(n.start * m_rate);
        const long count = std::lround(n.length * m_rate);
        const long size = static_cast<long>(m_samples.size());
        double phase = 0, low = 0;
        // The multiplier is odd, so different seeds keep different start values, and neighbours
        // such as 11 and 12 start far apart.
        std::uint32_t noise = n.seed * 2654435761u + 1;
        for (long i = 0; i < count; ++i) {
            // In a circular mix of 100 samples, index 105 lands on 5 and -3 on 97; the second
            // modulo is needed because % keeps the sign of a negative number. A plain mix drops
            // whatever lies past its end.
            long at = first + i;
            if (m_circular)
                at = ((at % size) + size) % size;
            else if (at >= size)
                break;
            if (at < 0) continue;
            const double t = static_cast<double>(i) / m_rate, along = t / n.length;
            // The glide moves by equal ratios in equal times, as pitch is heard: from 95 to 32 Hz
            // it passes about 55 Hz halfway, not 63.5. It needs a start frequency above 0.
            double f = n.freqEnd > 0 ? n.freq * std::pow(n.freqEnd / n.freq, along) : n.freq;
            if (n.vibrato > 0)
                f *= std::pow(2.0, n.vibrato / 12 * std::sin(kTwoPi * n.vibratoRate * t));
            // Phase is summed step by step because the frequency can change with every sample;
            // computing it as f * t would sound the wrong pitch during a glide. Dropping the whole
            // part keeps it in 0..1, which the wave shapes below rely on.
            phase += f / m_rate;
            phase -= std::floor(phase);
            double v = 0;
            switch (n.wave) {
                case Wave::Sine: v = std::sin(kTwoPi * phase); break;
                case Wave::Square: v = phase < n.duty ? 1 : -1; break;
                // Starts at 1, crosses 0 at a quarter period and reaches -1 at the half.
                case Wave::Triangle: v = 4 * std::fabs(phase - 0.5) - 1; break;
                case Wave::Saw: v = 2 * phase - 1; break;
                case Wave::Noise:
                    noise = noise * 1664525u + 1013904223u;
                    // Uses the upper 24 bits, since the low bits of such a generator repeat after
                    // short periods. Dividing by 2^23 gives 0 to just under 2, and the -1 centres
                    // that on zero.
                    v = static_cast<double>(noise >> 8) / (1u << 23) - 1;
                    break;
            }
            if (n.cutoff > 0) {
                double c =
                    n.cutoffEnd > 0 ? n.cutoff * std::pow(n.cutoffEnd / n.cutoff, along) : n.cutoff;
                // The share of the gap closed per sample stays between 0 and 1 for any positive
                // cutoff, so the filter cannot run away. At 44100 samples a second a cutoff of 900
                // Hz closes about 12% of it. It is worked out anew for each sample because the
                // cutoff may glide.
                low += (1 - std::exp(-kTwoPi * c / m_rate)) * (v - low);
                v = low;
            }
            // An attack of 0 has to skip the division: the first sample would otherwise be 0 / 0,
            // and a NaN would spread into the mix.
            double env = n.attack > 0 ? std::min(1.0, t / n.attack) : 1.0;
            // The fall is counted from the end of the attack; without the max, the exponent would
            // turn positive during the attack and raise the level. A decay of 6 leaves about 5%
            // after half a second.
            if (n.decay > 0) env *= std::exp(-n.decay * std::max(0.0, t - n.attack));
            double tail = n.length - t;
            // Multiplies with the attack and decay rather than replacing them, so a note that has
            // already faded does not jump up when its release begins.
            if (n.release > 0 && tail < n.release) env *= std::max(0.0, tail / n.release);
            m_samples[static_cast<std::size_t>(at)] += static_cast<float>(v * env * n.volume);
        }
    }

    /// The mix scaled so its loudest sample reaches `peak` (0..1), as 16-bit samples.
    std::vector<std::int16_t> Pcm(double peak) const {
        float loudest = 0;
        for (float s : m_samples) loudest = std::max(loudest, std::fabs(s));
        // A silent mix gets gain 0 instead of a division by zero. Otherwise a loudest sample of
        // 1.4 and a peak of 0.7 give gain 0.5, and that sample becomes 22937. Quiet mixes are
        // raised in the same way.
        double gain = loudest > 0 ? peak / loudest : 0;
        std::vector<std::int16_t> out(m_samples.size());
        for (std::size_t i = 0; i < m_samples.size(); ++i)
            out[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(m_samples[i] * gain, -1.0, 1.0) * 32767));
        return out;
    }

private:
    int m_rate;
    std::vector<float> m_samples;
    bool m_circular;
};

/// Reads the generator's parameters: each a number within its range, with a default.
class Params {
public:
    Params(const nlohmann::json& j, std::string generator)
        : m_json(j), m_generator(std::move(generator)) {}
    // Notes the name even when the parameter is absent, because CheckUnknown builds its list of
    // accepted names from these calls. A bad value records an error and returns the fallback, so
    // the generator can finish with usable numbers. Both bounds are allowed values.
    double Get(const char* name, double fallback, double min, double max) {
        m_known.push_back(name);
        if (!m_json.is_object() || !m_json.contains(name)) return fallback;
        const auto& v = m_json[name];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
            v.get<double>() > max) {
            Fail(std::string("parameter \"") + name + "\" must be a number from " + Number(min) +
                 " to " + Number(max));
            return fallback;
        }
        return v.get<double>();
    }
    /// Fails on a parameter that no Get asked for.
    void CheckUnknown() {
        // The list of known names is complete only after the generator has made all its Get calls;
        // run earlier, this would reject good parameters.
        if (!m_json.is_object()) return;
        for (auto& [key, value] : m_json.items())
            if (std::find(m_known.begin(), m_known.end(), key) == m_known.end()) {
                std::string list;
                for (auto& k : m_known) list += (list.empty() ? "" : ", ") + k;
                Fail("unknown parameter \"" + key + "\" (expected " +
                     (list.empty() ? std::string("none") : list) + ")");
                return;
            }
    }
    const std::string& error() const { return m_error; }

private:
    // std::to_string writes six decimals, so trailing zeros go first and then a bare point:
    // 12000.000000 becomes 12000 and 0.500000 becomes 0.5. The point stops the erasing before it
    // reaches the zeros of 12000.
    static std::string Number(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    // Keeps the first error only, so a later unknown-parameter message does not hide a value that
    // was out of range.
    void Fail(const std::string& what) {
        if (m_error.empty()) m_error = "generator \"" + m_generator + "\": " + what;
    }
    // A reference, so the JSON has to outlive this object; Generate uses it only within its own
    // call.
    const nlohmann::json& m_json;
    std::string m_generator;
    std::vector<std::string> m_known;
    std::string m_error;
};

// --- the generators -------------------------------------------------------------------------

double Click(Mix& m, Params& p) {
    double pitch = p.Get("pitch", 1800, 100, 12000);
    // Fields left out keep Note's defaults, here a sine from time 0. At the default pitch it drops
    // from 1800 to 1080 Hz within 35 ms, under a shorter burst of noise.
    m.Add({.length = 0.035,
           .freq = pitch,
           .freqEnd = pitch * 0.6,
           .volume = 0.7,
           .attack = 0.001,
           .release = 0.01,
           .decay = 110});
    m.Add({.length = 0.015,
           .wave = Wave::Noise,
           .volume = 0.35,
           .attack = 0.0005,
           .release = 0.005,
           .decay = 200,
           .cutoff = 7000});
    return 0.7;
}

double Toggle(Mix& m, Params& p) {
    double pitch = p.Get("pitch", 1200, 100, 12000);
    // Two blips 50 ms apart, the second higher: 1080 Hz and then 1596 Hz at the default pitch.
    for (int i = 0; i < 2; ++i)
        m.Add({.start = 0.05 * i,
               .length = 0.03,
               .freq = pitch * (i ? 1.33 : 0.9),
               .wave = Wave::Square,
               .volume = 0.35,
               .attack = 0.001,
               .release = 0.01,
               .decay = 90,
               .cutoff = 5000});
    return 0.62;
}

double Coin(Mix& m, Params& p) {
    double first = p.Get("pitch", 988, 100, 6000);
    double second = Semitones(first, 5);  // a fourth up: the classic ding-ding
    m.Add({.length = 0.08,
           .freq = first,
           .wave = Wave::Square,
           .volume = 0.4,
           .attack = 0.002,
           .release = 0.01});
    // The second tone fills what the first leaves, 0.22 s in a clip of 0.3 s. The floor keeps the
    // length positive in very short clips, where Add cuts off the part beyond the end.
    double rest = std::max(0.05, m.seconds() - 0.08);
    m.Add({.start = 0.08,
           .length = rest,
           .freq = second,
           .wave = Wave::Square,
           .volume = 0.4,
           .attack = 0.002,
           .release = 0.06,
           .decay = 6});
    // A sine an octave above the second tone; it decays faster than the square wave, so the sound
    // loses brightness as it rings.
    m.Add({.start = 0.08,
           .length = rest,
           .freq = second * 2,
           .volume = 0.15,
           .attack = 0.002,
           .release = 0.06,
           .decay = 9});
    return 0.8;
}

double Jump(Mix& m, Params& p) {
    double from = p.Get("from", 220, 40, 4000), to = p.Get("to", 760, 40, 8000);
    // The jump lasts 0.26 s at most; a longer clip ends in silence.
    double length = std::min(m.seconds(), 0.26);
    m.Add({.length = length,
           .freq = from,
           .freqEnd = to,
           .wave = Wave::Square,
           .volume = 0.45,
           .attack = 0.004,
           .release = 0.06,
           .decay = 5,
           .duty = 0.25,
           .cutoff = 6000});
    // Halving both ends keeps this voice an octave below the square wave all along the glide: 110
    // to 380 Hz by default.
    m.Add({.length = length,
           .freq = from / 2,
           .freqEnd = to / 2,
           .wave = Wave::Triangle,
           .volume = 0.3,
           .attack = 0.004,
           .release = 0.06,
           .decay = 5});
    return 0.75;
}

double Explosion(Mix& m, Params& p) {
    auto seed = static_cast<std::uint32_t>(p.Get("seed", 7, 0, 1e9));
    double length = m.seconds();
    // The cutoff slides from 5000 down to 150 Hz while the level falls, so the blast starts bright
    // and ends as a rumble.
    m.Add({.length = length,
           .wave = Wave::Noise,
           .volume = 1.0,
           .attack = 0.002,
           .release = 0.2,
           .decay = 3.2,
           .cutoff = 5000,
           .cutoffEnd = 150,
           .seed = seed});
    m.Add({.length = std::min(length, 0.6),
           .freq = 95,
           .freqEnd = 32,
           .volume = 1.1,
           .attack = 0.002,
           .release = 0.1,
           .decay = 5});
    std::uint32_t r = seed * 747796405u + 2891336453u;
    for (int i = 0; i < 7; ++i) {
        r = r * 1664525u + 1013904223u;
        // Places a crackle between 0.05 s and just under 0.5 s: a remainder of 500 gives 0.05 +
        // 0.5 * 0.45 = 0.275 s. The times follow from the seed, so another seed changes the rhythm
        // as well as the noise.
        double at = 0.05 + (r >> 8) % 1000 / 1000.0 * 0.45;
        m.Add({.start = at,
               .length = 0.05,
               .wave = Wave::Noise,
               .volume = 0.35,
               .attack = 0.001,
               .release = 0.02,
               .decay = 60,
               .cutoff = 3500,
               .seed = seed + i});
    }
    return 0.92;
}

double Footsteps(Mix& m, Params& p) {
    // The cast drops fractions, so 2.9 means 2 steps.
    int steps = static_cast<int>(p.Get("steps", 2, 1, 8));
    for (int k = 0; k < steps; ++k) {
        // Even spacing counts the gap after the last step too: two steps in 0.6 s fall at 0 and
        // 0.3 s, and the loop's next round starts 0.3 s later. The mix is circular, so a step that
        // rings past the end goes on at the start.
        double at = m.seconds() * k / steps;
        m.Add({.start = at,
               .length = 0.08,
               .freq = 120,
               .freqEnd = 70,
               .volume = 0.8,
               .attack = 0.002,
               .release = 0.02,
               .decay = 38});
        m.Add({.start = at,
               .length = 0.06,
               .wave = Wave::Noise,
               .volume = 0.55,
               .attack = 0.001,
               .release = 0.02,
               .decay = 55,
               .cutoff = 900,
               .seed = static_cast<std::uint32_t>(11 + k)});
    }
    return 0.5;
}

double Fanfare(Mix& m, Params& p) {
    double root = p.Get("root", Midi(72), 60, 4000);
    const double steps[] = {0, 4, 7};
    // Three rising notes of the major chord, each doubled an octave lower. They start 0.11 s apart
    // and last 0.14 s, so the 0.03 s release of one overlaps the start of the next.
    for (int i = 0; i < 3; ++i) {
        double f = Semitones(root, steps[i]);
        m.Add({.start = 0.11 * i,
               .length = 0.14,
               .freq = f,
               .wave = Wave::Square,
               .volume = 0.35,
               .attack = 0.003,
               .release = 0.03,
               .duty = 0.5});
        m.Add({.start = 0.11 * i,
               .length = 0.14,
               .freq = f / 2,
               .wave = Wave::Triangle,
               .volume = 0.3,
               .attack = 0.003,
               .release = 0.03});
    }
    // The closing chord starts at 0.36 s and is held to the end of the clip, but never made
    // shorter than 0.2 s.
    double held = std::max(0.2, m.seconds() - 0.36);
    double top = Semitones(root, 12);
    m.Add({.start = 0.36,
           .length = held,
           .freq = top,
           .wave = Wave::Square,
           .volume = 0.35,
           .attack = 0.004,
           .release = 0.25,
           .decay = 1.2,
           .vibrato = 0.18});
    // The third and fifth lie below the octave on top, and the root an octave down follows as the
    // bass; their slower attack lets the top note lead.
    for (double s : {4.0, 7.0})
        m.Add({.start = 0.36,
               .length = held,
               .freq = Semitones(root, s),
               .wave = Wave::Triangle,
               .volume = 0.25,
               .attack = 0.01,
               .release = 0.3,
               .decay = 1.4});
    m.Add({.start = 0.36,
           .length = held,
           .freq = root / 2,
           .wave = Wave::Triangle,
           .volume = 0.35,
           .attack = 0.01,
           .release = 0.3,
           .decay = 1.4});
    return 0.85;
}

double Fail(Mix& m, Params& p) {
    double root = p.Get("root", Midi(67), 60, 4000);  // G4, then E flat and C: a minor fall
    const double steps[] = {0, -4, -7};
    for (int i = 0; i < 3; ++i) {
        bool last = i == 2;
        double f = Semitones(root, steps[i]);
        // The last note starts at 0.44 s and takes the rest of the clip. It alone sags by 3%,
        // about half a semitone; the 0 passed as freqEnd for the others holds their pitch.
        double length = last ? std::max(0.2, m.seconds() - 0.44) : 0.2;
        m.Add({.start = 0.22 * i,
               .length = length,
               .freq = f,
               .freqEnd = last ? f * 0.97 : 0,
               .wave = Wave::Saw,
               .volume = 0.4,
               .attack = 0.006,
               .release = last ? 0.3 : 0.04,
               .decay = last ? 1.6 : 0,
               .vibrato = last ? 0.25 : 0,
               .cutoff = 1800});
        m.Add({.start = 0.22 * i,
               .length = length,
               .freq = f / 2,
               .wave = Wave::Triangle,
               .volume = 0.35,
               .attack = 0.006,
               .release = last ? 0.3 : 0.04,
               .decay = last ? 1.6 : 0});
    }
    return 0.8;
}

double Sparkle(Mix& m, Params& p) {
    double root = p.Get("root", Midi(84), 100, 6000);
    const double steps[] = {0, 4, 7, 12, 16, 19, 24};
    // Climbs two octaves of the major chord, a note every 55 ms, each ringing 0.4 s so that
    // several sound together.
    for (int i = 0; i < 7; ++i) {
        double f = Semitones(root, steps[i]);
        m.Add({.start = 0.055 * i,
               .length = 0.4,
               .freq = f,
               .volume = 0.4,
               .attack = 0.002,
               .release = 0.1,
               .decay = 7});
        // The factor 2.01 lies about 9 cents above the true octave, so this overtone drifts
        // against its note instead of locking to it.
        m.Add({.start = 0.055 * i,
               .length = 0.3,
               .freq = f * 2.01,
               .wave = Wave::Triangle,
               .volume = 0.12,
               .attack = 0.002,
               .release = 0.1,
               .decay = 10});
    }
    m.Add({.length = m.seconds(),
           .wave = Wave::Noise,
           .volume = 0.05,
           .attack = 0.05,
           .release = 0.3,
           .decay = 3,
           .cutoff = 9000,
           .seed = 5});
    return 0.75;
}

double Loose(Mix& m, Params& p) {
    double root = p.Get("root", Midi(58), 40, 2000);  // B flat 3, down in half steps: wah wah wah
    // Three notes 0.34 s apart, each a semitone below the one before. The low-pass opens from 900
    // to 1500 Hz within every note, which shapes the wah.
    for (int i = 0; i < 3; ++i)
        m.Add({.start = 0.34 * i,
               .length = 0.3,
               .freq = Semitones(root, -i),
               .wave = Wave::Saw,
               .volume = 0.45,
               .attack = 0.02,
               .release = 0.08,
               .vibrato = 0.1,
               .cutoff = 900,
               .cutoffEnd = 1500});
    // Starts where a fourth note would, at 3 * 0.34 = 1.02 s. It slides down one more semitone
    // while the filter closes, and has a wider, slightly faster vibrato.
    double last = std::max(0.3, m.seconds() - 1.02);
    m.Add({.start = 1.02,
           .length = last,
           .freq = Semitones(root, -3),
           .freqEnd = Semitones(root, -4),
           .wave = Wave::Saw,
           .volume = 0.5,
           .attack = 0.02,
           .release = 0.35,
           .vibrato = 0.35,
           .vibratoRate = 6,
           .cutoff = 1400,
           .cutoffEnd = 500});
    return 0.8;
}

double Celebration(Mix& m, Params& p) {
    int variant = static_cast<int>(p.Get("variant", 0, 0, 2));
    // The chords below last from a fixed start to this end with no lower bound. In a clip that
    // ends before that start the length is negative, and Add mixes nothing.
    double end = m.seconds();
    if (variant == 0) {  // ta-da
        m.Add({.length = 0.1,
               .freq = Midi(67),
               .wave = Wave::Square,
               .volume = 0.35,
               .release = 0.02});
        // Comparing with 84 is exact because the loop's values are whole-number literals; it
        // singles out the top note for the square wave and the vibrato.
        for (double n : {72.0, 76.0, 79.0, 84.0})
            m.Add({.start = 0.12,
                   .length = end - 0.12,
                   .freq = Midi(n),
                   .wave = n == 84 ? Wave::Square : Wave::Triangle,
                   .volume = 0.3,
                   .attack = 0.005,
                   .release = 0.3,
                   .decay = 1.5,
                   .vibrato = n == 84 ? 0.15 : 0});
    } else if (variant == 1) {  // confetti pops and chirps
        // Pops fall every 0.13 s from 0.04 to 0.69 s, each followed after 20 ms by a rising chirp.
        // The chirps climb by 150 Hz a step, the last going from 2150 to 3350 Hz.
        for (int i = 0; i < 6; ++i) {
            double at = 0.04 + 0.13 * i;
            m.Add({.start = at,
                   .length = 0.05,
                   .wave = Wave::Noise,
                   .volume = 0.6,
                   .attack = 0.0005,
                   .release = 0.01,
                   .decay = 45,
                   .cutoff = 4500,
                   .seed = static_cast<std::uint32_t>(31 + i)});
            m.Add({.start = at + 0.02,
                   .length = 0.12,
                   .freq = 1400.0 + 150 * i,
                   .freqEnd = 2600.0 + 150 * i,
                   .volume = 0.25,
                   .attack = 0.002,
                   .release = 0.04,
                   .decay = 12});
        }
        // Enters at 0.5 s, under the last two pops.
        for (double n : {72.0, 76.0, 79.0})
            m.Add({.start = 0.5,
                   .length = end - 0.5,
                   .freq = Midi(n),
                   .wave = Wave::Triangle,
                   .volume = 0.28,
                   .attack = 0.01,
                   .release = 0.25,
                   .decay = 2});
    } else {  // a quick run up and a bright chord with claps
        const double run[] = {72, 76, 79, 84};
        // The run's last note starts at 0.24 s and ends at 0.33 s, just before the chord enters at
        // 0.34 s; changing the spacing or the length means moving the chord too.
        for (int i = 0; i < 4; ++i)
            m.Add({.start = 0.08 * i,
                   .length = 0.09,
                   .freq = Midi(run[i]),
                   .wave = Wave::Square,
                   .volume = 0.32,
                   .attack = 0.002,
                   .release = 0.02,
                   .duty = 0.25});
        for (double n : {84.0, 88.0, 91.0})
            m.Add({.start = 0.34,
                   .length = end - 0.34,
                   .freq = Midi(n),
                   .wave = Wave::Square,
                   .volume = 0.2,
                   .attack = 0.004,
                   .release = 0.3,
                   .decay = 2,
                   .duty = 0.25});
        // Claps at 0.34, 0.52 and 0.70 s, the first together with the chord.
        for (int i = 0; i < 3; ++i)
            m.Add({.start = 0.34 + 0.18 * i,
                   .length = 0.06,
                   .wave = Wave::Noise,
                   .volume = 0.5,
                   .attack = 0.0005,
                   .release = 0.02,
                   .decay = 50,
                   .cutoff = 2500,
                   .seed = static_cast<std::uint32_t>(41 + i)});
    }
    return 0.8;
}

double Whoosh(Mix& m, Params& p) {
    auto seed = static_cast<std::uint32_t>(p.Get("seed", 3, 0, 1e9));
    // Two bursts of noise meet in the middle: the first swells while its filter opens, the second
    // fades while its filter closes. The first has no release and the second no attack, because a
    // fade at the joint would dip where the sound should be loudest. Both cutoffs are 3200 Hz
    // there.
    double half = m.seconds() / 2;
    m.Add({.length = half,
           .wave = Wave::Noise,
           .volume = 0.8,
           .attack = half * 0.8,
           .release = 0,
           .cutoff = 400,
           .cutoffEnd = 3200,
           .seed = seed});
    m.Add({.start = half,
           .length = half,
           .wave = Wave::Noise,
           .volume = 0.8,
           .attack = 0,
           .release = half * 0.9,
           .cutoff = 3200,
           .cutoffEnd = 300,
           .seed = seed + 1});
    return 0.55;
}

/// An 8-bar chiptune loop (C G Am F | C G F G): a pulse-wave melody, a triangle bass, a quiet
/// arpeggio and a little drum kit. Style 0 is the grass hills' tune in C major; style 1 (snow)
/// moves it to D lydian with a bell lead and a lighter kit; style 2 (night caves) moves it to
/// B-flat minor with a soft sine lead and its echo, a low bass and a sparse kit.
double Music(Mix& m, Params& p) {
    double tempo = p.Get("tempo", 120, 40, 240);
    // Rounds to the nearest style, where the casts in other generators drop the fraction: 0.6
    // selects style 1.
    const int style = static_cast<int>(std::lround(p.Get("style", 0, 0, 2)));
    // At tempo 120 a beat is 0.5 s, a bar 2 s and the whole 8-bar tune 16 s.
    const double beat = 60.0 / tempo, bar = 4 * beat;
    // The tune's notes in the style's key and mode: C major degrees moved (F up for lydian; E, A
    // and B down for minor), then the whole transposed.
    auto key = [style](double note) {
        // The remainder names the note within its octave, with C as 0. Style 1 turns F 65 into 68
        // and C 72 into 74; style 2 turns E 76 into 73 and C 72 into 70. The cast expects whole
        // notes, as the tables below hold.
        const int pc = static_cast<int>(note) % 12;
        if (style == 1) return note + 2 + (pc == 5 ? 1 : 0);
        if (style == 2) return note - 2 - ((pc == 4 || pc == 9 || pc == 11) ? 1 : 0);
        return note;
    };
    // Start within the bar and length, both in beats, and the note as a MIDI number.
    struct Tone {
        double at, length, note;
    };
    // One row per bar, its lengths adding up to 4 beats. `roots` and `chords` are read with the
    // same index, so all three tables need 8 entries; a change to a bar's harmony has to be made
    // in each.
    const std::vector<std::vector<Tone>> melody = {
        {{0, 1, 76}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 1, 72}, {3, 1, 74}},
        {{0, 1.5, 74}, {1.5, 0.5, 71}, {2, 1, 67}, {3, 1, 71}},
        {{0, 1, 72}, {1, 0.5, 76}, {1.5, 0.5, 72}, {2, 1.5, 69}, {3.5, 0.5, 71}},
        {{0, 1, 72}, {1, 1, 69}, {2, 1, 65}, {3, 1, 67}},
        {{0, 0.5, 76}, {0.5, 0.5, 77}, {1, 1, 79}, {2, 0.5, 84}, {2.5, 0.5, 79}, {3, 1, 76}},
        {{0, 1, 74}, {1, 0.5, 79}, {1.5, 0.5, 74}, {2, 2, 71}},
        {{0, 1, 77}, {1, 1, 76}, {2, 1, 74}, {3, 1, 72}},
        {{0, 1, 74}, {1, 1, 71}, {2, 2, 67}},
    };
    const double roots[] = {48, 43, 45, 41, 48, 43, 41, 43};  // C2 G1 A1 F1 ...
    const std::vector<std::vector<double>> chords = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69},
                                                     {60, 65, 69}, {60, 64, 67}, {59, 62, 67},
                                                     {60, 65, 69}, {59, 62, 67}};
    // Takes the whole number of bars nearest to the clip's length, at least one. The loop fits
    // only when the length is a whole number of bars: at tempo 120, 16 s holds 8, but 15 s also
    // rounds to 8, and the last second then wraps onto the first.
    const int bars = std::max(1, static_cast<int>(std::round(m.seconds() / bar)));
    for (int b = 0; b < bars; ++b) {
        const int k = b % 8;
        const double t0 = b * bar;
        for (const Tone& t : melody[static_cast<std::size_t>(k)]) {
            if (style == 0) {
                // Sounding 92% of the written length leaves a small gap between notes. Only notes
                // of 1.5 beats or more get vibrato.
                m.Add({.start = t0 + t.at * beat,
                       .length = t.length * beat * 0.92,
                       .freq = Midi(t.note),
                       .wave = Wave::Square,
                       .volume = 0.22,
                       .attack = 0.004,
                       .release = 0.04,
                       .decay = 1.2,
                       .duty = 0.25,
                       .vibrato = t.length >= 1.5 ? 0.12 : 0});
                continue;
            }
            const double f = Midi(key(t.note));
            // In style 2 each note sounds again 0.75 beats later at 35% of its volume, 0.112 after
            // 0.32. An echo that runs past the final bar goes on at the start of the loop, as the
            // mix is circular.
            for (int echo = 0; echo < (style == 2 ? 2 : 1); ++echo)  // the cave answers once
                m.Add({.start = t0 + (t.at + echo * 0.75) * beat,
                       .length = t.length * beat * 0.95,
                       .freq = f,
                       .wave = style == 1 ? Wave::Triangle : Wave::Sine,
                       .volume = (style == 1 ? 0.3 : 0.32) * (echo ? 0.35 : 1.0),
                       .attack = style == 1 ? 0.002 : 0.03,
                       .release = 0.08,
                       .decay = style == 1 ? 2.0 : 0.6,
                       .vibrato = style == 2 ? 0.1 : 0});
            if (style == 1)  // a bell an octave up
                m.Add({.start = t0 + t.at * beat,
                       .length = beat * 0.9,
                       .freq = f * 2,
                       .wave = Wave::Sine,
                       .volume = 0.12,
                       .attack = 0.001,
                       .release = 0.05,
                       .decay = 5});
        }
        for (int q = 0; q < 4; ++q) {  // bass: root on the beat, octave on the off-beat
            // Style 2 lowers only the note on the beat. A root of 48 becomes 46 in that key, so
            // the beat plays 34 and the off-beat 58, two octaves apart instead of one.
            m.Add({.start = t0 + q * beat,
                   .length = beat * 0.45,
                   .freq = Midi(key(roots[k]) - (style == 2 ? 12 : 0)),
                   .wave = Wave::Triangle,
                   .volume = 0.42,
                   .attack = 0.003,
                   .release = 0.03});
            m.Add({.start = t0 + (q + 0.5) * beat,
                   .length = beat * 0.4,
                   .freq = Midi(key(roots[k]) + 12),
                   .wave = Wave::Triangle,
                   .volume = style == 2 ? 0.12 : 0.3,
                   .attack = 0.003,
                   .release = 0.03});
        }
        for (int s = 0; s < 16; ++s) {  // arpeggio in sixteenths
            // Three chord notes cycle against four sixteenths to the beat, so the beats of a bar
            // begin on chord notes 0, 1, 2 and 0. The octave is added inside key(), which is
            // harmless because it does not change the note's place in the octave.
            double note = key(chords[static_cast<std::size_t>(k)][static_cast<std::size_t>(s % 3)] + 12);
            // Drops every second sixteenth, which thins the figure to eighths.
            if (style == 2 && s % 2) continue;
            m.Add({.start = t0 + s * beat / 4,
                   .length = beat / 4 * 0.8,
                   .freq = Midi(note),
                   .wave = Wave::Square,
                   .volume = style == 1 ? 0.08 : 0.05,
                   .attack = 0.002,
                   .release = 0.02,
                   .decay = 8,
                   .duty = 0.125});
        }
        // Style 2 keeps e = 2 and 6 only, the second and fourth beats; both are even, so they get
        // the quieter volume.
        for (int e = 0; e < 8; ++e)  // hi-hat on every eighth, the off-beats louder
            if (style != 2 || e % 4 == 2) m.Add({.start = t0 + e * beat / 2,
                   .length = 0.03,
                   .wave = Wave::Noise,
                   .volume = e % 2 ? 0.12 : 0.07,
                   .attack = 0.0005,
                   .release = 0.01,
                   .decay = 90,
                   .cutoff = 9000,
                   .seed = static_cast<std::uint32_t>(100 + e)});
        // Style 1 keeps only the kick on the first beat. The fall from 110 to 45 Hz gives the drum
        // its thump.
        for (int q : {0, 2})  // kick
            if (style != 1 || q == 0) m.Add({.start = t0 + q * beat,
                   .length = 0.14,
                   .freq = 110,
                   .freqEnd = 45,
                   .volume = 0.5,
                   .attack = 0.001,
                   .release = 0.03,
                   .decay = 18});
        // Style 2 keeps only the snare on the last beat. The noise seeds depend on the place in
        // the bar, not on the bar, so a drum hit sounds alike in every bar.
        for (int q : {1, 3})  // snare
            if (style != 2 || q == 3) m.Add({.start = t0 + q * beat,
                   .length = 0.12,
                   .wave = Wave::Noise,
                   .volume = 0.22,
                   .attack = 0.001,
                   .release = 0.03,
                   .decay = 28,
                   .cutoff = 4000,
                   .seed = static_cast<std::uint32_t>(200 + q)});
    }
    return 0.7;
}

// `loops` makes the mix circular. Set it only for sounds meant to repeat; elsewhere a tail past
// the end would be heard at the start.
struct Generator {
    std::function<double(Mix&, Params&)> make;  // returns the peak level to scale to
    bool loops;
};

const std::map<std::string, Generator, std::less<>>& Table() {
    // Built once, on first use; C++ makes that safe when several threads get here together, as
    // SoundBank's workers may. The table never changes afterwards, so reading it needs no lock.
    static const std::map<std::string, Generator, std::less<>> table = {
        {"click", {Click, false}},
        {"toggle", {Toggle, false}},
        {"coin", {Coin, false}},
        {"jump", {Jump, false}},
        {"explosion", {Explosion, false}},
        {"footsteps", {Footsteps, true}},
        {"fanfare", {Fanfare, false}},
        {"fail", {Fail, false}},
        {"sparkle", {Sparkle, false}},
        {"loose", {Loose, false}},
        {"celebration", {Celebration, false}},
        {"whoosh", {Whoosh, false}},
        {"music", {Music, true}},
    };
    return table;
}

}  // namespace

const std::vector<std::string_view>& SoundSynth::Generators() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        // The views point into the table's keys, which stay put for the program's life. The map's
        // order makes the list alphabetical.
        for (auto& [name, g] : Table()) out.push_back(name);
        return out;
    }();
    return names;
}

// Checks the name, length, rate and parameter type before any buffer is allocated. `out` is
// written only on success; on failure it keeps its old contents and `error` says why.
bool SoundSynth::Generate(const std::string& generator, const nlohmann::json& parameters,
                          float seconds, int sampleRate, std::vector<std::int16_t>& out,
                          std::string& error) {
    auto it = Table().find(generator);
    if (it == Table().end()) {
        std::string list;
        for (auto name : Generators())
            list += std::string(list.empty() ? "" : ", ") + std::string(name);
        error = "unknown generator \"" + generator + "\" (expected one of " + list + ")";
        return false;
    }
    // Written as !(seconds > 0) so that a NaN, which fails every comparison, is refused as well.
    if (!(seconds > 0) || !std::isfinite(seconds) || sampleRate < 8000) {
        error = "generator \"" + generator + "\": the length must be above 0 seconds";
        return false;
    }
    // Every sample is held in memory while it is mixed: the bound keeps a bad length from
    // taking the machine's memory.
    if (seconds > AudioClip::kMaxLength || sampleRate > kMaxSampleRate) {
        error = "generator \"" + generator + "\": " + std::to_string(seconds) +
                " s is longer than the longest clip, " +
                std::to_string(static_cast<int>(AudioClip::kMaxLength)) + " s";
        return false;
    }
    // Null stands for no parameters, and each Get then returns its default.
    if (!parameters.is_null() && !parameters.is_object()) {
        error = "generator \"" + generator + "\": parameters must be an object";
        return false;
    }
    Mix mix(sampleRate, seconds, it->second.loops);
    Params params(parameters, generator);
    double peak = it->second.make(mix, params);
    // Has to follow make, whose Get calls tell which names are known. Errors from Get itself also
    // come to light here, once the mix has been rendered, and the mix is then discarded.
    params.CheckUnknown();
    if (!params.error().empty()) {
        error = params.error();
        return false;
    }
    out = mix.Pcm(peak);
    return true;
}

}  // namespace lh::desktop
