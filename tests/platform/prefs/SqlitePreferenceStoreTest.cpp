/*
 * Checks the SQLite-backed preference store against real files, since its promises concern what is
 * left on disk. The usual path is to open a store in a temporary folder, let it go, and then open
 * a second one on the same path or read the file with plain SQLite calls, so that no value can
 * come from the first store's memory. Damage is planted as raw bytes or SQL before Open, and the
 * captured log shows how it was reported. Two tests fork a child that is killed or runs out of
 * file space, and the parent opens what it left behind.
 */
#include "platform/prefs/SqlitePreferenceStore.hpp"

#include "platform/core/Log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace lh {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream is a temporary, so it is flushed and closed before the
// function returns and the store can open the file right after.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Edits the file behind the store's back, as a person with the sqlite3 tool would.
void RawExec(const fs::path& file, const std::string& sql) {
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the last assertion, which returns from this helper on failure. That return does not stop the
    // calling test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(code, SQLITE_OK) << message;
}

// The value column of `key` as text, read straight from the file; "absent" when no row.
std::string RawValue(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    // A copy of the database taken early may not hold the prefs table yet. Preparing then fails
    // and leaves the statement null, and stepping a null statement gives no row, so the answer is
    // still "absent".
    sqlite3_prepare_v2(db, "SELECT CAST(value AS TEXT) FROM prefs WHERE key = ?1", -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string value = "absent";
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Lists only the main files that were moved aside; a moved -wal, -shm or -journal shares the
// prefix and would otherwise be taken for a second copy. The result follows the directory listing,
// whose order is unspecified.
std::vector<fs::path> CorruptCopies(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool companion =
            name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with("prefs.sqlite3.corrupt-") && !companion) found.push_back(entry.path());
    }
    return found;
}

class SqlitePreferenceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetConsole(false);
        std::string pattern = (fs::temp_directory_path() / "ledgehop-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_file = m_root / "data" / "prefs.sqlite3";  // the data folder does not exist yet
    }
    void TearDown() override {
        fs::remove_all(m_root);
        Log::SetConsole(true);
    }

    fs::path m_root;
    fs::path m_file;
};

TEST_F(SqlitePreferenceStoreTest, KeysOfAnyTextKeepTheirOwnValuesAcrossReopen) {
    // The list sets side by side keys that careless handling would merge: with and without a
    // leading space, upper and lower case, and one with a NUL inside beside its first three
    // letters. That one needs the explicit length 10, because a plain literal would stop at the
    // NUL.
    const std::vector<std::string> keys = {
        "",
        "coins",
        "it's",
        "say \"hi\"",
        "two words",
        " coins",
        "Hand0",
        "hand0",
        "ключ",
        "日本語のキー",
        "pad 🎮",
        "x'); DROP TABLE prefs; --",
        "back\\slash",
        std::string("nul\0inside", 10),
        "nul",
    };
    {
        auto store = SqlitePreferenceStore::Open(m_file);
        ASSERT_TRUE(store->IsPersistent());
        // Every key gets its own number, from -40 for the first to 114 for the fifteenth, and none
        // equals 0 or 999. A key that shares a row with another, or has lost its own, therefore
        // reads back wrong.
        for (std::size_t i = 0; i < keys.size(); ++i)
            store->SetInt(keys[i], static_cast<int>(i) * 11 - 40);
    }
    auto store = SqlitePreferenceStore::Open(m_file);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key " + keys[i]);
        EXPECT_TRUE(store->HasKey(keys[i]));
        EXPECT_EQ(store->GetInt(keys[i], 999), static_cast<int>(i) * 11 - 40);
    }
    EXPECT_FALSE(store->HasKey("coins "));
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetInt("missing", -7), -7);
}

TEST_F(SqlitePreferenceStoreTest, ThirtyTwoBitLimitsRoundTrip) {
    const std::vector<std::pair<std::string, int>> values = {
        {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"minusOne", -1}};
    {
        auto store = SqlitePreferenceStore::Open(m_file);
        for (const auto& [key, value] : values) store->SetInt(key, value);
    }
    auto store = SqlitePreferenceStore::Open(m_file);
    // 12345 is none of the stored values, so a lost row cannot pass as a correct one.
    for (const auto& [key, value] : values) EXPECT_EQ(store->GetInt(key, 12345), value) << key;
}

TEST_F(SqlitePreferenceStoreTest, WritesReplacementsAndDeletionsSurviveReopen) {
    {
        auto store = SqlitePreferenceStore::Open(m_file);
        store->SetInt("coins", 500);
        store->SetInt("coins", 420);
        store->SetInt("Level0", 1);
        store->SetInt("Hand3", 1);
        store->DeleteKey("Hand3");
        store->DeleteKey("never there");
        EXPECT_FALSE(store->HasKey("Hand3"));
    }
    {
        auto store = SqlitePreferenceStore::Open(m_file);
        EXPECT_EQ(store->GetInt("coins"), 420);
        EXPECT_EQ(store->GetInt("Level0"), 1);
        EXPECT_FALSE(store->HasKey("Hand3"));
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("coins"));
    }
    auto store = SqlitePreferenceStore::Open(m_file);
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_FALSE(store->HasKey("Level0"));
}

TEST_F(SqlitePreferenceStoreTest, EditedValuesThatAreNoIntAreReportedAndReadAbsentOrNearest) {
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // it is edited.
    SqlitePreferenceStore::Open(m_file)->SetInt("coins", 500);
    // SQLite lets a column hold a value of another type than declared when it cannot be converted,
    // so plain SQL can leave text, a real or a blob where the store expects an integer, and a blob
    // as a key. 2147483648 and -2147483649 are each one past the 32-bit range.
    RawExec(m_file,
            "INSERT INTO prefs(key, value) VALUES ('big', 2147483648), ('small', -2147483649), "
            "('word', 'lots'), ('half', 1.5), ('bytes', x'00ff'), (x'6b6579', 5)");
    {
        LogCapture capture;
        auto store = SqlitePreferenceStore::Open(m_file);
        EXPECT_EQ(capture.Count(LogLevel::Error), 6);
        for (std::string fragment :
             {"\"big\" holds 2147483648, beyond a signed 32-bit integer; it reads as 2147483647",
              "\"small\" holds -2147483649, beyond a signed 32-bit integer; it reads as "
              "-2147483648",
              "\"word\" holds the text \"lots\"", "\"half\" holds the real",
              "\"bytes\" holds a blob of 2 bytes", "a key that is a blob"}) {
            EXPECT_TRUE(capture.Contains(fragment)) << fragment;
        }
        for (const std::string& line : capture.Lines())
            EXPECT_NE(line.find(m_file.string()), std::string::npos) << line;
        // Numbers past the range are present, at the nearest value, so nothing seeds them anew.
        EXPECT_TRUE(store->HasKey("big"));
        EXPECT_EQ(store->GetInt("big"), INT_MAX);
        EXPECT_EQ(store->GetInt("small"), INT_MIN);
        for (std::string key : {"word", "half", "bytes", "key"}) {
            EXPECT_FALSE(store->HasKey(key)) << key;
            EXPECT_EQ(store->GetInt(key, -1), -1) << key;
        }
        EXPECT_EQ(store->GetInt("coins"), 500);
        store->SetInt("big", 3);
    }
    // Only the key written through the store has changed in the file: reading "small" as the
    // nearest value and "word" as absent leaves their rows as they were.
    EXPECT_EQ(RawValue(m_file, "big"), "3");
    EXPECT_EQ(RawValue(m_file, "small"), "-2147483649");
    EXPECT_EQ(RawValue(m_file, "word"), "lots");
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(m_file);
    EXPECT_EQ(store->GetInt("big"), 3);
    // "big" now holds 3, so five of the six planted rows are left to report.
    EXPECT_EQ(capture.Count(LogLevel::Error), 5);
}

TEST_F(SqlitePreferenceStoreTest, ValueWrittenJustBeforeSigkillIsReadByTheNextProcess) {
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SqlitePreferenceStore::Open(m_file);
        store->SetInt("coins", 1234);
        store->SetInt("Hand3", 1);
        // The kill ends the child at once, with no destructor and no closing of the database, so
        // only what SetInt itself handed to the system can survive. The _exit after it is reached
        // only if the signal fails, and keeps the child from going on with the parent's tests.
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(m_file);
    EXPECT_EQ(store->GetInt("coins"), 1234);
    EXPECT_EQ(store->GetInt("Hand3"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST_F(SqlitePreferenceStoreTest, SaveLeavesEveryValueInTheDatabaseFileItself) {
    // This store stays open during both copies. SQLite moves the log into the database when the
    // last connection closes, which would hide whether Save had done it.
    auto store = SqlitePreferenceStore::Open(m_file);
    store->SetInt("PrivacyPolicy", 1);
    // Until Save, the write may live in the write-ahead log only.
    fs::copy_file(m_file, m_root / "before.sqlite3");
    store->Save();
    fs::copy_file(m_file, m_root / "after.sqlite3");
    EXPECT_EQ(RawValue(m_root / "before.sqlite3", "PrivacyPolicy"), "absent");
    EXPECT_EQ(RawValue(m_root / "after.sqlite3", "PrivacyPolicy"), "1");
}

struct DamagedFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;  // a fragment of the error line
};

void PrintTo(const DamagedFile& file, std::ostream* out) {
    *out << file.name;
}

// Builds a database that has the expected table but is broken further in. Rollback journalling
// keeps all rows in the main file; 300 keys of over 200 characters need more than 60,000 bytes,
// well past the 32,768 asserted below. Only bytes 12288 to 24575 are overwritten, so the header
// stays intact and the file still passes as SQLite.
void MakeDamagedPages(const fs::path& file) {
    std::string rows;
    for (int i = 0; i < 300; ++i)
        rows += "INSERT INTO prefs VALUES ('" + std::string(200, 'k') + std::to_string(i) + "', " +
                std::to_string(i) + ");";
    RawExec(file,
            "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER "
            "NOT NULL);" +
                rows);
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 8u * 4096u);
    for (std::size_t i = 3 * 4096; i < 6 * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
    WriteBytes(file, bytes);
}

class DamagedFileTest : public SqlitePreferenceStoreTest,
                        public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedFileTest, IsMovedAsideWithItsCompanionsAndAFreshStoreWorks) {
    fs::create_directories(m_file.parent_path());
    GetParam().make(m_file);
    // Planted after the database is closed, so SQLite does not touch it before Open. It must
    // travel with the damaged file, since a log left in place would lie beside the fresh database
    // that takes the old name.
    WriteBytes(m_file.string() + "-wal", "leftover log");
    const std::string original = ReadBytes(m_file);
    {
        LogCapture capture;
        auto store = SqlitePreferenceStore::Open(m_file);
        ASSERT_EQ(capture.Count(LogLevel::Error), 1);
        std::string line = capture.Lines().at(0);
        EXPECT_NE(line.find(m_file.string() + " is not a valid preference store"),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
        EXPECT_NE(line.find("moved aside to " + m_file.string() + ".corrupt-"), std::string::npos)
            << line;
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_FALSE(store->HasKey("coins"));
        store->SetInt("coins", 77);
    }
    std::vector<fs::path> copies = CorruptCopies(m_file.parent_path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), original);
    // Database and log get the same new base name, so the pair still belongs together.
    EXPECT_EQ(ReadBytes(copies[0].string() + "-wal"), "leftover log");
    LogCapture capture;
    EXPECT_EQ(SqlitePreferenceStore::Open(m_file)->GetInt("coins"), 77);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamagedFile{
            "Garbage",
            [](const fs::path& f) { WriteBytes(f, std::string(5000, 'G') + "not a database"); },
            "not an SQLite file"},
        DamagedFile{
            "WrongShape",
            [](const fs::path& f) {
                RawExec(f,
                        "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(name TEXT, amount REAL);");
            },
            "another shape (name TEXT, amount REAL)"},
        DamagedFile{"ValueMayBeNull",
                    [](const fs::path& f) {
                        // Differs from the table built in MakeDamagedPages only by the missing NOT
                        // NULL, which is enough to be refused.
                        RawExec(f,
                                "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY "
                                "KEY, value INTEGER);");
                    },
                    "another shape (key TEXT, value INTEGER)"},
        DamagedFile{
            "SomeoneElsesDatabase",
            [](const fs::path& f) {
                // A valid database with foreign tables is moved away like a broken one, and no
                // prefs table is added to it.
                RawExec(
                    f,
                    "PRAGMA journal_mode=DELETE; CREATE TABLE scores(who TEXT, points INTEGER);");
            },
            "other tables and no prefs table"},
        DamagedFile{"DamagedPages", MakeDamagedPages, "malformed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePreferenceStoreTest, LogLeftWithoutItsDatabaseIsMovedAsideNotDeleted) {
    fs::create_directories(m_file.parent_path());
    WriteBytes(m_file.string() + "-wal", "log of a lost file");
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(m_file);
    EXPECT_TRUE(capture.Contains("beside a -wal file"));
    store->SetInt("coins", 1);
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(m_file.parent_path())) {
        std::string name = entry.path().filename().string();
        // The fresh store may have a live log of its own, but without the corrupt- prefix, so only
        // the moved one matches.
        if (name.starts_with("prefs.sqlite3.corrupt-") && name.ends_with("-wal"))
            kept = ReadBytes(entry.path()) == "log of a lost file";
    }
    EXPECT_TRUE(kept);
}

TEST_F(SqlitePreferenceStoreTest, SecondDamagedFileInTheSameSecondKeepsTheFirstCopy) {
    fs::create_directories(m_file.parent_path());
    WriteBytes(m_file, std::string(4096, 'A'));
    // Closes the fresh store that Open put in place of the damaged file; that store is then
    // removed to make room for the second damaged file. Both rounds normally fall within one
    // second, so a name made from the time in whole seconds alone would be the same twice.
    SqlitePreferenceStore::Open(m_file).reset();
    fs::remove(m_file);
    WriteBytes(m_file, std::string(4096, 'B'));
    SqlitePreferenceStore::Open(m_file).reset();

    std::vector<std::string> contents;
    for (const fs::path& copy : CorruptCopies(m_file.parent_path()))
        contents.push_back(ReadBytes(copy));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(4096, 'A'), std::string(4096, 'B')}));
}

TEST_F(SqlitePreferenceStoreTest, NoUsableFolderKeepsThePreferencesInMemory) {
    // A plain file stands where the folder should be, so creating the folder fails whatever rights
    // the test runs with, even as root.
    WriteBytes(m_root / "plainfile", "x");
    const fs::path file = m_root / "plainfile" / "prefs.sqlite3";
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(file);
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(file.string()));
    EXPECT_TRUE(capture.Contains("in memory only"));
    store->SetInt("coins", 9);
    store->Save();
    EXPECT_EQ(store->GetInt("coins"), 9);
    EXPECT_EQ(ReadBytes(m_root / "plainfile"), "x");
}

// A child process runs out of file space after its first value; the exit code tells which
// expectation failed.
TEST_F(SqlitePreferenceStoreTest, FailedWriteIsLoggedWithItsKeyAndKeepsTheValueInMemory) {
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SqlitePreferenceStore::Open(m_file);
        store->SetInt("coins", 500);
        store->Save();
        // Without this the signal sent for exceeding the limit would end the child; ignored, it
        // lets the write fail with an error the store can report. "coins" was saved before the
        // limit, so its row is already in the file.
        signal(SIGXFSZ, SIG_IGN);
        rlimit noGrowth{0, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &noGrowth) != 0) _exit(10);
        LogCapture capture;
        store->SetInt("Hand 7", 1);
        if (!capture.Contains("cannot store key \"Hand 7\" in " + m_file.string())) _exit(11);
        if (store->GetInt("Hand 7") != 1 || store->GetInt("coins") != 500) _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 10 means the limit could not be set, 11 that the log line is missing, 12 that a value was
    // not kept in memory.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(m_file);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(store->GetInt("coins"), 500);
    EXPECT_FALSE(store->HasKey("Hand 7"));
}

}  // namespace
}  // namespace lh
