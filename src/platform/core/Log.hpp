#pragma once
// The engine's log: debug, warning, error and exception lines to the console and to a file.
// Thread-safe: SDK simulator threads write to it too.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

enum class LogLevel { Debug, Warning, Error, Exception };

/// Text of a level as written in the log ("debug", "warning", "error", "exception").
std::string_view LogLevelName(LogLevel level);

/// One line as a capture sees it.
struct LogEntry {
    LogLevel level;
    std::string text;
};

/// Process-wide log. Everything is safe to call from any thread.
class Log {
public:
    static void Debug(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    /// The text of an exception that was caught and is not going further.
    static void Exception(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// The debug-line switch (the kit turns it off outside debug builds): while off, debug lines
    /// reach no sink or capture. Warnings, errors and exceptions always reach the console, the
    /// file and the captures: a failing store or loader must be heard in every build. On by
    /// default.
    static void SetEnabled(bool enabled);
    /// True while debug lines are written.
    static bool Enabled();

    /// Also write every line to this file (appending); replaces an earlier file. Errors opening
    /// it are reported on the console and the log goes on without a file.
    static void OpenFile(const std::filesystem::path& file);
    /// Stops writing to the file opened by OpenFile.
    static void CloseFile();
    /// Console output (stderr) on or off; on by default.
    static void SetConsole(bool on);
};

/// Test aid: collects every line written while it lives (debug lines written while they are
/// switched off are not collected). Several captures may live at once.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines() const;
    /// True when some collected line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    /// Number of collected lines at `level`.
    int Count(LogLevel level) const;
    void Clear();

private:
    struct State;
    State* m_state;
};

}  // namespace lh
