#pragma once
// The command line of the ledgehop executable.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace lh {

struct CommandLine {
    bool headless = false;
    bool development = false;
    bool help = false;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
    std::optional<std::string> scene;  ///< build index or name
    std::optional<double> seconds;
    std::optional<long> frames;
    std::optional<std::uint32_t> seed;
    std::optional<bool> internet;  ///< --online / --offline
    std::optional<std::string> packageId;
    std::optional<std::filesystem::path> simFile;     ///< --sim: the SDK simulators' settings
    std::optional<std::filesystem::path> screenshot;  ///< --screenshot: a PNG of one frame
    std::optional<std::filesystem::path> font;        ///< --font: the TrueType file of texts
    std::optional<std::filesystem::path> report;      ///< --report: JSON summary written at exit
    std::optional<std::filesystem::path> record;      ///< --record: the session's input, at exit
    std::optional<std::filesystem::path> replay;      ///< --replay: plays a recording headless
    std::optional<int> level;                         ///< --level: the level GamePlay plays
    /// --window WxH: the window's (or the off-screen frame's) size in pixels.
    std::optional<std::pair<int, int>> window;
};

/// Parses argv; returns an error text naming the bad option, empty on success.
std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& out);

/// The usage text printed by --help.
const char* UsageText();

/// The data directory: --data-dir, else $XDG_DATA_HOME/ledgehop, else ~/.local/share/ledgehop.
std::filesystem::path DefaultDataDir();

}  // namespace lh
