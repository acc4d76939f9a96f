/*
 * Turns argv into a CommandLine in one pass from left to right, and picks a default data folder
 * from the environment. An option with a value pulls the next argument through a shared lambda,
 * checks it and stores it in an optional field, so a caller can tell an absent option from a zero.
 * The first bad argument ends the pass with an error text, and fields set before it keep their
 * values. Options that exclude each other are compared after the pass.
 */
#include "app/CommandLine.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace lh {

const char* UsageText() {
    return "usage: ledgehop [--headless] [--data-dir DIR] [--assets DIR] [--scene N|NAME]\n"
           "                [--seconds S | --frames N] [--seed N] [--development]\n"
           "                [--offline | --online] [--package-id ID]\n"
           "                [--sim FILE] [--screenshot FILE.png] [--font PATH]\n"
           "                [--report FILE.json] [--level N] [--window WxH]\n"
           "                [--record FILE.json | --replay FILE.json]\n"
           "  --record writes the session's input at exit (with a fresh data folder unless\n"
           "  --data-dir is given); --replay plays such a file headless with fixed frames and\n"
           "  exits 0 only when the run ends as the file expects.\n";
}

namespace {
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // from_chars skips no spaces and accepts no plus sign, and it reports a value too large for T
    // as an error. For an unsigned T it refuses "-1" as well.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end test refuses trailing text: "12px" parses as 12 but stops at the "p". `out` already
    // holds 12 by then, so callers pass a local and copy it on success.
    return ec == std::errc() && end == text.data() + text.size();
}

// The limits are written out again as 64 and 16384 in the --window error text, so change both
// together.
constexpr int kMinWindowSide = 64;     // pixels: smaller leaves no room for any panel
constexpr int kMaxWindowSide = 16384;  // pixels: beyond any display or texture
constexpr double kMaxRunSeconds = 365.0 * 86400;   // a year; longer is surely a slip
// This comes to 1,892,160,000, which still fits where long has 32 bits.
constexpr long kMaxRunFrames = 365L * 86400 * 60;  // a year of frames at 60 a second

// The value as the message shows it; "nothing" when the option was last on the line.
std::string Quoted(std::string_view value) {
    // A default string_view has a null data pointer, and that is how a missing value differs from
    // an empty argument, which is shown as a pair of quotes.
    return value.data() ? "\"" + std::string(value) + "\"" : std::string("nothing");
}

/// "1600x720" into its two sides, each within the limits.
bool ParseWindowSize(std::string_view text, std::pair<int, int>& out) {
    // "1600x720" splits at index 4 into "1600" and "720". In "800x600x2" the second part is
    // "600x2", which ParseNumber refuses, and an empty side as in "x720" fails there too.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    auto inRange = [](int side) { return side >= kMinWindowSide && side <= kMaxWindowSide; };
    if (!inRange(w) || !inRange(h)) return false;
    out = {w, h};
    return true;
}
}  // namespace

// A repeated option overwrites its earlier value, so of --offline and --online the later one
// counts. --help does not end the pass: a bad option after it still gives an error.
std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& out) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Advancing `i` here makes the loop skip the value. The next argument is taken whatever it
        // begins with, so "--level -1" reaches the range check instead of being read as an option.
        // At the end of the line `v` stays untouched, which Quoted relies on.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--development") {
            out.development = true;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--offline") {
            out.internet = false;
        } else if (arg == "--online") {
            out.internet = true;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return "--data-dir needs a folder";
            out.dataDir = std::filesystem::path(v);
        } else if (arg == "--assets") {
            if (!value(v) || v.empty()) return "--assets needs a folder";
            out.assetsDir = std::filesystem::path(v);
        } else if (arg == "--scene") {
            if (!value(v) || v.empty()) return "--scene needs a build index or a name";
            out.scene = std::string(v);
        } else if (arg == "--seconds") {
            // from_chars reads "nan" and "inf" too, which no comparison below refuses alone.
            double s = 0;
            // The order matters: value() must fill `v` before ParseNumber reads it, and the finite
            // test must precede the casts and arithmetic that later use the number.
            if (!value(v) || !ParseNumber(v, s) || !std::isfinite(s) || s < 0 || s > kMaxRunSeconds)
                return "--seconds needs a number of seconds from 0 to " +
                       std::to_string(static_cast<long>(kMaxRunSeconds)) + " (a year), got " +
                       Quoted(v);
            out.seconds = s;
        } else if (arg == "--frames") {
            long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n > kMaxRunFrames)
                return "--frames needs a whole number from 0 to " + std::to_string(kMaxRunFrames) +
                       " (a year at 60 frames a second), got " + Quoted(v);
            out.frames = n;
        } else if (arg == "--seed") {
            std::uint32_t s = 0;
            if (!value(v) || !ParseNumber(v, s)) return "--seed needs a whole number";
            out.seed = s;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return "--screenshot needs a file to write (PNG)";
            out.screenshot = std::filesystem::path(v);
        } else if (arg == "--font") {
            if (!value(v) || v.empty()) return "--font needs a TrueType font file";
            out.font = std::filesystem::path(v);
        } else if (arg == "--report") {
            if (!value(v) || v.empty()) return "--report needs a file to write (JSON)";
            out.report = std::filesystem::path(v);
        } else if (arg == "--record") {
            if (!value(v) || v.empty()) return "--record needs a file to write (JSON)";
            out.record = std::filesystem::path(v);
        } else if (arg == "--replay") {
            if (!value(v) || v.empty()) return "--replay needs a recording (JSON)";
            out.replay = std::filesystem::path(v);
        } else if (arg == "--level") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0)
                return "--level needs a level index, 0 or more";
            out.level = n;
        } else if (arg == "--window") {
            std::pair<int, int> size;
            if (!value(v) || !ParseWindowSize(v, size))
                return "--window needs a size in pixels as WIDTHxHEIGHT, each side 64 to 16384";
            out.window = size;
        } else if (arg == "--sim") {
            if (!value(v) || v.empty()) return "--sim needs a settings file (JSON)";
            out.simFile = std::filesystem::path(v);
        } else if (arg == "--package-id") {
            if (!value(v) || v.empty()) return "--package-id needs an identifier";
            out.packageId = std::string(v);
        } else {
            return "unknown option \"" + std::string(arg) + "\"";
        }
    }
    // Tested after the loop so the order on the line does not matter. Presence counts, not the
    // value: "--seconds 0 --frames 5" is refused too.
    if (out.seconds && out.frames) return "--seconds and --frames cannot both be given";
    if (out.record && out.replay) return "--record and --replay cannot both be given";
    return {};
}

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset; without the second test the folder would
    // become the relative path "ledgehop".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "ledgehop";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "ledgehop";
    return std::filesystem::current_path() / "ledgehop-data";
}

}  // namespace lh
