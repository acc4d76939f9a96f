// Logs from static destructors, the one constructed before the log and one after it.
#include "platform/core/Log.hpp"

namespace {

struct LogsWhenDestroyed {
    lh::LogLevel level;
    const char* text;
    ~LogsWhenDestroyed() { lh::Log::Write(level, text); }
};

LogsWhenDestroyed global{lh::LogLevel::Error, "destructor of a global"};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    lh::Log::SetConsole(false);
    lh::Log::OpenFile(argv[1]);
    lh::Log::Debug("main runs");
    static LogsWhenDestroyed local{lh::LogLevel::Warning, "destructor of a local static"};
    return 0;
}
