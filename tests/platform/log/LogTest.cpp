/*
 * Exercises the process-wide log through its three outputs: in-memory captures, a file and stderr.
 * Because the log's settings are static, the fixture silences the console, gives each test a
 * temporary directory and afterwards closes the file and restores the switches. Tests close the
 * log file before reading it back, then compare line endings or the full time stamp. The later
 * tests write from several threads at once and start a separate program to see what is logged
 * during process exit.
 */
#include "platform/core/Log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The child process in the exit test is started with this process's environment.
extern char** environ;

namespace lh {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as no lines at all, so callers check the size before they
// index.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// True when `line` reads "[YYYY-MM-DD HH:MM:SS.mmm] [level] text".
bool IsStampedLine(const std::string& line, const std::string& level, const std::string& text) {
    // Each 'd' stands for one digit and every other character for itself. In "[2000-01-02 " index
    // 5 must be the hyphen, while indexes 1 to 4 may be any digits.
    const std::string shape = "[dddd-dd-dd dd:dd:dd.ddd] ";
    // Keeps the loop from reading past the end of a short line.
    if (line.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // The cast matters because isdigit is undefined for negative char values.
        bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return false;
    }
    return line.substr(shape.size()) == "[" + level + "] " + text;
}

// Holds the directory that a test's files go into and brings the shared log back to its normal
// state after each test, including one that stopped at a failed assertion.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetConsole(false);
        std::string pattern = (fs::temp_directory_path() / "ledgehop-log-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        // The log lets go of its file before the directory is removed.
        Log::CloseFile();
        Log::SetEnabled(true);
        Log::SetConsole(true);
        fs::remove_all(m_root);
    }

    fs::path m_root;
};

TEST_F(LogTest, CaptureKeepsLevelAndTextOfEveryLine) {
    LogCapture capture;
    Log::Debug("Jump Start");
    Log::Warning("no fill");
    Log::Error("missing scene");
    Log::Exception("action threw");
    Log::Write(LogLevel::Warning, "again");

    std::vector<LogEntry> entries = capture.Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].level, LogLevel::Error);
    EXPECT_EQ(entries[2].text, "missing scene");
    // One from Log::Warning and one from Log::Write with the same level.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
    EXPECT_EQ(capture.Count(LogLevel::Exception), 1);
    EXPECT_THAT(capture.Lines(), ::testing::ElementsAre("Jump Start", "no fill", "missing scene",
                                                        "action threw", "again"));
    // Part of a line is enough: this matches "no fill".
    EXPECT_TRUE(capture.Contains("fill"));
    EXPECT_FALSE(capture.Contains("gameover"));
    capture.Clear();
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(LogTest, CapturesLiveIndependently) {
    LogCapture outer;
    Log::Debug("one");
    {
        LogCapture inner;
        Log::Debug("two");
        EXPECT_THAT(inner.Lines(), ::testing::ElementsAre("two"));
    }
    Log::Debug("three");
    // The outer capture also receives the line logged while the inner one was alive; neither takes
    // lines away from the other.
    EXPECT_THAT(outer.Lines(), ::testing::ElementsAre("one", "two", "three"));
}

TEST_F(LogTest, FileLinesAreAppendedWithTimeAndLevel) {
    const fs::path file = m_root / "data" / "ledgehop.log";
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // the log opens the file.
    std::ofstream(file) << "from an earlier run\n";

    Log::OpenFile(file);
    // Braces and percent signs must arrive unchanged, which fails if the message is ever treated
    // as a format string.
    Log::Warning("coins {} 100% {:d}");
    Log::Exception("boom");
    Log::CloseFile();
    // Logged while no file is open, so it is missing below: one old line, two from the first
    // opening and one from the second make four.
    Log::Debug("after close");
    Log::OpenFile(file);
    Log::Error("second run");
    Log::CloseFile();

    std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "from an earlier run");
    EXPECT_TRUE(IsStampedLine(lines[1], "warning", "coins {} 100% {:d}")) << lines[1];
    EXPECT_TRUE(IsStampedLine(lines[2], "exception", "boom")) << lines[2];
    EXPECT_TRUE(IsStampedLine(lines[3], "error", "second run")) << lines[3];
}

TEST_F(LogTest, OpeningAnotherFileReplacesTheFirst) {
    Log::OpenFile(m_root / "a.log");
    Log::Debug("to a");
    // Opened without closing a.log first; the switch alone must end writing to it.
    Log::OpenFile(m_root / "b.log");
    Log::Debug("to b");
    Log::CloseFile();
    ASSERT_EQ(ReadLines(m_root / "a.log").size(), 1u);
    EXPECT_THAT(ReadLines(m_root / "a.log")[0], ::testing::EndsWith("[debug] to a"));
    ASSERT_EQ(ReadLines(m_root / "b.log").size(), 1u);
    EXPECT_THAT(ReadLines(m_root / "b.log")[0], ::testing::EndsWith("[debug] to b"));
}

TEST_F(LogTest, FileThatCannotBeOpenedIsReportedAndTheLogGoesOn) {
    std::ofstream(m_root / "plain") << "x";
    // The parent of this path is a regular file, so opening it fails whatever permissions the user
    // has.
    const fs::path file = m_root / "plain" / "ledgehop.log";
    // Starts before OpenFile so that the failure report itself is captured.
    LogCapture capture;
    Log::OpenFile(file);
    Log::Debug("still here");
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains("cannot open the log file " + file.string()));
    EXPECT_TRUE(capture.Contains("still here"));
}

TEST_F(LogTest, SwitchedOffDropsDebugLinesButKeepsWarningsAndErrorsEverywhere) {
    const fs::path file = m_root / "ledgehop.log";
    Log::OpenFile(file);
    LogCapture capture;
    // The file and the capture are both active by now, so the switch is checked for each of them.
    Log::SetEnabled(false);
    EXPECT_FALSE(Log::Enabled());
    Log::Debug("gameover");
    Log::Warning("kept warning");
    Log::Error("kept error");
    Log::Exception("kept exception");
    Log::SetEnabled(true);
    Log::Debug("shown");
    Log::CloseFile();

    EXPECT_THAT(capture.Lines(), ::testing::ElementsAre("kept warning", "kept error",
                                                        "kept exception", "shown"));
    std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("[warning] kept warning"));
    EXPECT_THAT(lines[1], ::testing::EndsWith("[error] kept error"));
    EXPECT_THAT(lines[2], ::testing::EndsWith("[exception] kept exception"));
    EXPECT_THAT(lines[3], ::testing::EndsWith("[debug] shown"));
}

// Points the process's stderr at a file while it lives.
class StderrToFile {
  public:
    // Flushing first sends text already buffered to the old destination. The old descriptor is
    // kept as a duplicate, and the file can be closed at once because descriptor 2 then refers to
    // it on its own.
    explicit StderrToFile(const fs::path& file) {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        FILE* target = std::fopen(file.c_str(), "w");
        dup2(fileno(target), STDERR_FILENO);
        std::fclose(target);
    }
    ~StderrToFile() {
        // Pending text belongs to the file, so it is flushed before the old stderr returns.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }

  private:
    int m_saved;
};

TEST_F(LogTest, ConsoleLinesGoToStderrUntilSwitchedOff) {
    const fs::path file = m_root / "stderr.txt";
    {
        // The inner scope ends the redirection, and with it flushes stderr, before the file is
        // read.
        StderrToFile redirect(file);
        Log::SetConsole(true);
        Log::Warning("to the console");
        Log::SetConsole(false);
        Log::Warning("not to the console");
    }
    std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("[warning] to the console"));
}

TEST_F(LogTest, LinesFromManyThreadsArriveWholeAndNoneIsLost) {
    constexpr int kThreads = 8;
    constexpr int kLinesPerThread = 400;
    const fs::path file = m_root / "threads.log";
    Log::OpenFile(file);
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Even numbers are logged as debug and odd ones as warning, so the level of each line can
        // be worked out from its text when it is checked.
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesPerThread; ++i)
                Log::Write(i % 2 ? LogLevel::Warning : LogLevel::Debug,
                           "thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    // The switch and the captures are used while the others write.
    for (int i = 0; i < 50; ++i) {
        // Adds and removes a capture while the writers run. Setting the switch to the value it
        // already has exercises it without dropping debug lines.
        LogCapture shortLived;
        Log::SetEnabled(true);
    }
    for (std::thread& thread : threads) thread.join();
    Log::CloseFile();

    // 8 threads with 400 lines each make 3200 entries, and half of them, 1600, are warnings.
    EXPECT_EQ(capture.Entries().size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
    EXPECT_EQ(capture.Count(LogLevel::Warning), kThreads * kLinesPerThread / 2);
    std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
    // Each line is whole: a stamp, a level and one thread's text, never two lines run together.
    std::set<std::string> texts;
    for (const std::string& line : lines) {
        // Skips the "] " so that the text starts at "thread". If the search fails, npos + 2 wraps
        // round to 1, and the next line compares against that same wrapped value.
        std::size_t textStart = line.find("] thread ") + 2;
        ASSERT_NE(textStart, std::string::npos + 2) << line;
        std::string text = line.substr(textStart);
        bool odd = (std::stoi(text.substr(text.rfind(' ') + 1)) % 2) != 0;
        ASSERT_TRUE(IsStampedLine(line, odd ? "warning" : "debug", text)) << line;
        texts.insert(text);
    }
    // Thread and line number make each text unique, so with the right total no line was written
    // twice in place of another.
    EXPECT_EQ(texts.size(), lines.size());
}

// A separate program logs from static destructors and exits normally.
TEST_F(LogTest, StaticDestructorsMayLogAtExit) {
    const fs::path file = m_root / "exit.log";
    std::string program = LOG_AT_EXIT_PROGRAM;
    std::string argument = file.string();
    // posix_spawn expects writable strings and a null pointer at the end; the child takes its log
    // path from the single argument.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, as a crash in one of its destructors would.
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("[debug] main runs"));
    // Static objects are destroyed in reverse order of construction. The local static is built
    // inside main, after the global, so its line comes first.
    EXPECT_THAT(lines[1], ::testing::EndsWith("[warning] destructor of a local static"));
    EXPECT_THAT(lines[2], ::testing::EndsWith("[error] destructor of a global"));
}

}  // namespace
}  // namespace lh
