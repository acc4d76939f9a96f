/*
 * Hands each accepted line first to the live captures and then to one spdlog logger, whose only
 * sink fans it out to the console and, while one is open, a file. Everything hangs off one
 * process-wide state built on first use. Debug lines can be switched off at the entry; the other
 * levels pass regardless. One mutex guards the bookkeeping of sinks and another the captures,
 * while the fan-out sink does its own locking for writes. A capture keeps only a pointer to a
 * buffer that the shared state owns, so it registers when constructed and unregisters when
 * destroyed.
 */
#include "platform/core/Log.hpp"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace lh {

namespace {

// %^ and %$ bound the part a colour sink paints, here only the level name; %* is the custom flag
// defined below.
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%^%*%$] %v";
constexpr char kLevelFlag =
    '*';  // our level names in place of spdlog's ("exception", not "critical")

spdlog::level::level_enum ToSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Exception:
            return spdlog::level::critical;
    }
    // Reached only by a value outside the enumerators, which is then logged as an error rather
    // than lost.
    return spdlog::level::err;
}

// Reverses ToSpdlog for the four levels it yields; any other spdlog level reads as Debug.
LogLevel FromSpdlog(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::warn:
            return LogLevel::Warning;
        case spdlog::level::err:
            return LogLevel::Error;
        case spdlog::level::critical:
            return LogLevel::Exception;
        default:
            return LogLevel::Debug;
    }
}

class LevelNameFlag final : public spdlog::custom_flag_formatter {
  public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        std::string_view name = LogLevelName(FromSpdlog(msg.level));
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog clones a pattern formatter together with its custom flags, so each copy needs its own
    // instance; there is no state to carry over.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelNameFlag>();
    }
};

std::unique_ptr<spdlog::formatter> MakeFormatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag must be added before set_pattern, which compiles the pattern at once and would not
    // recognise %* otherwise.
    formatter->add_flag<LevelNameFlag>(kLevelFlag).set_pattern(kPattern);
    return formatter;
}

// What a capture holds; LogCapture::State derives from it so that the process-wide state can
// own captures without naming the private type.
struct CaptureBuffer {
    // Virtual because the shared state deletes a LogCapture::State through a pointer to this base.
    virtual ~CaptureBuffer() = default;
    std::vector<LogEntry> entries;
};

struct LogState {
    LogState()
        : fanOut(std::make_shared<spdlog::sinks::dist_sink_mt>()),
          console(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()),
          logger(std::make_shared<spdlog::logger>("ledgehop", fanOut)) {
        console->set_formatter(MakeFormatter());
        fanOut->add_sink(console);
        // spdlog's default level would drop debug lines; the logger lets everything through, and
        // the debug switch is applied in Log::Write instead.
        logger->set_level(spdlog::level::trace);
        // Every line reaches the file at once: the log is read after crashes.
        logger->flush_on(spdlog::level::trace);
    }

    std::atomic<bool> enabled{true};  // debug lines only
    // dist_sink_mt locks its own list, so sinks come and go while other threads write.
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fanOut;
    // Kept while the console is off, so SetConsole can attach the same sink again.
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::logger> logger;

    std::mutex sinkMutex;  // guards `file` and `consoleOn`
    std::shared_ptr<spdlog::sinks::sink> file;
    bool consoleOn = true;

    std::mutex captureMutex;  // guards `captures` and their entries
    std::vector<std::unique_ptr<CaptureBuffer>> captures;
};

// Never destroyed, so lines written by static destructors at exit still find a working log.
union ImmortalLogState {
    // A union neither constructs nor destroys a member with a non-trivial constructor by itself:
    // the value is built here explicitly, and the empty destructor leaves it alive.
    ImmortalLogState() : value() {}
    ~ImmortalLogState() {}
    LogState value;
};

// The static is initialised on the first call, once even when threads race, so static constructors
// elsewhere can log too.
LogState& SharedState() {
    static ImmortalLogState state;
    return state.value;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "error";
}

void Log::Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
void Log::Exception(std::string_view text) {
    Write(LogLevel::Exception, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = SharedState();
    // Relaxed order is enough: the flag publishes no other data, and it is tested before any lock
    // or copy.
    if (level == LogLevel::Debug && !state.enabled.load(std::memory_order_relaxed)) return;
    {
        // The lock ends before the sinks are called, so slow output does not hold up readers of a
        // capture. Two threads writing together may therefore appear in one order in a capture and
        // in the other in the file.
        std::lock_guard lock(state.captureMutex);
        for (auto& capture : state.captures) capture->entries.push_back({level, std::string(text)});
    }
    // The text goes in as the message itself, never as a format string: braces stay braces.
    state.logger->log(ToSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

void Log::SetEnabled(bool enabled) {
    SharedState().enabled.store(enabled);
}

bool Log::Enabled() {
    return SharedState().enabled.load();
}

void Log::OpenFile(const std::filesystem::path& file) {
    LogState& state = SharedState();
    std::shared_ptr<spdlog::sinks::sink> sink;
    std::string failure;
    try {
        std::error_code ec;
        // The error code is not examined: if the directory is still missing, opening the file
        // below throws and that failure gets reported.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
        sink->set_formatter(MakeFormatter());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!sink) {
        Error("cannot open the log file " + file.string() + ": " + failure +
              "; the log goes on without a file");
        return;
    }
    // The file was opened before taking this lock, so slow disk work does not block SetConsole or
    // CloseFile. The old sink goes before the new one is added, so no line lands in both files.
    std::lock_guard lock(state.sinkMutex);
    if (state.file) state.fanOut->remove_sink(state.file);
    state.file = std::move(sink);
    state.fanOut->add_sink(state.file);
}

void Log::CloseFile() {
    LogState& state = SharedState();
    std::lock_guard lock(state.sinkMutex);
    if (!state.file) return;
    // Detached first, so no further line can arrive after the flush.
    state.fanOut->remove_sink(state.file);
    state.file->flush();
    state.file.reset();
}

void Log::SetConsole(bool on) {
    LogState& state = SharedState();
    std::lock_guard lock(state.sinkMutex);
    // Without this check, switching on twice would add the console sink twice and print each line
    // two times.
    if (on == state.consoleOn) return;
    state.consoleOn = on;
    if (on) {
        state.fanOut->add_sink(state.console);
    } else {
        state.fanOut->remove_sink(state.console);
    }
}

struct LogCapture::State final : CaptureBuffer {};

LogCapture::LogCapture() {
    auto state = std::make_unique<LogCapture::State>();
    // The raw pointer is taken before ownership moves into the list; it stays valid when the list
    // reallocates, because the buffer itself is on the heap.
    m_state = state.get();
    LogState& log = SharedState();
    std::lock_guard lock(log.captureMutex);
    log.captures.push_back(std::move(state));
}

LogCapture::~LogCapture() {
    LogState& log = SharedState();
    std::lock_guard lock(log.captureMutex);
    // Matching by address lets captures that overlap end in any order.
    std::erase_if(log.captures, [this](const auto& capture) { return capture.get() == m_state; });
}

// Returns a copy made under the lock, since other threads may append to the buffer right
// afterwards.
std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(SharedState().captureMutex);
    return m_state->entries;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(SharedState().captureMutex);
    std::vector<std::string> lines;
    lines.reserve(m_state->entries.size());
    for (const LogEntry& entry : m_state->entries) lines.push_back(entry.text);
    return lines;
}

// An empty fragment matches any line, so the result is then true once something was collected.
bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(SharedState().captureMutex);
    return std::any_of(
        m_state->entries.begin(), m_state->entries.end(),
        [&](const LogEntry& entry) { return entry.text.find(fragment) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(SharedState().captureMutex);
    return static_cast<int>(std::count_if(m_state->entries.begin(), m_state->entries.end(),
                                          [&](const LogEntry& e) { return e.level == level; }));
}

// Drops the collected lines only; the capture stays registered and goes on collecting.
void LogCapture::Clear() {
    std::lock_guard lock(SharedState().captureMutex);
    m_state->entries.clear();
}

}  // namespace lh
