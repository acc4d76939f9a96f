#include "platform/prefs/SqlitePreferenceStore.hpp"

#include "platform/core/Log.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace lh {

namespace {

constexpr int kBusyTimeoutMs = 2000;  // another instance of the game may hold the file briefly
constexpr const char* kTable = "prefs";
constexpr std::string_view kCorruptTag = ".corrupt-";
// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr std::array<std::string_view, 3> kCompanions{"-wal", "-shm", "-journal"};
constexpr std::size_t kShownTextLength = 40;  // of a bad value quoted in an error line
constexpr int kMaxCorruptNames = 1000;
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES (?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteKey = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";
constexpr const char* kCheckpoint = "PRAGMA wal_checkpoint(FULL)";
constexpr const char* kFindTable = "SELECT type FROM sqlite_schema WHERE name = ?1";
constexpr const char* kCountOthers = "SELECT count(*) FROM sqlite_schema WHERE tbl_name <> ?1";
constexpr const char* kColumns =
    "SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid";

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Why a file could not be opened as a store, which decides what becomes of it.
enum class Failure {
    NotAStore,  // not SQLite, damaged, or not our table: moved aside, a fresh store replaces it
    Unusable,   // fine as far as we know but cannot be used now: left alone, memory only
};

struct OpenFailure {
    Failure kind;
    std::string reason;
};

// The open connection and its statements, prepared once.
struct StoreConnection {
    Connection connection;  // declared first so that it closes after the statements
    Statement upsert;
    Statement deleteKey;
    Statement deleteAll;
    Statement checkpoint;
    bool wal = false;
};

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

[[noreturn]] void Fail(sqlite3* db, int code, const std::string& what) {
    int primary = code & 0xff;
    Failure kind = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Failure::NotAStore
                                                                         : Failure::Unusable;
    throw OpenFailure{kind, what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
}

Statement Prepare(sqlite3* db, const char* sql, unsigned flags = 0) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v3(db, sql, -1, flags, &statement, nullptr);
    Statement owned(statement);
    if (code != SQLITE_OK) Fail(db, code, std::string("preparing \"") + sql + "\"");
    return owned;
}

bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL: the empty key must stay an empty text.
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
           SQLITE_OK;
}

// Steps `statement` to its end, handing each row to `row`.
template <class Row>
void StepAll(sqlite3* db, sqlite3_stmt* statement, const std::string& what, Row&& row) {
    for (;;) {
        int code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            row(statement);
        } else if (code == SQLITE_DONE) {
            return;
        } else {
            Fail(db, code, what);
        }
    }
}

void RunOnce(sqlite3* db, const char* sql, const std::string& what) {
    Statement statement = Prepare(db, sql);
    StepAll(db, statement.get(), what, [](sqlite3_stmt*) {});
}

void CheckIntegrity(sqlite3* db) {
    Statement check = Prepare(db, "PRAGMA quick_check");
    std::string problems;
    StepAll(db, check.get(), "checking the file", [&](sqlite3_stmt* row) {
        std::string line = Text(row, 0);
        if (line == "ok") return;
        if (!problems.empty()) problems += "; ";
        problems += line;
    });
    if (!problems.empty()) throw OpenFailure{Failure::NotAStore, "damaged: " + problems};
}

// True when the file has our table, false when it is empty; refuses a file that holds
// something else.
bool CheckTable(sqlite3* db) {
    Statement find = Prepare(db, kFindTable);
    BindText(find.get(), 1, kTable);
    std::string type;
    StepAll(db, find.get(), "reading the schema", [&](sqlite3_stmt* row) { type = Text(row, 0); });
    if (type.empty()) {
        Statement others = Prepare(db, kCountOthers);
        BindText(others.get(), 1, kTable);
        sqlite3_int64 count = 0;
        StepAll(db, others.get(), "reading the schema",
                [&](sqlite3_stmt* row) { count = sqlite3_column_int64(row, 0); });
        if (count > 0)
            throw OpenFailure{Failure::NotAStore,
                              "an SQLite file with other tables and no prefs table"};
        return false;
    }
    if (type != "table")
        throw OpenFailure{Failure::NotAStore, "prefs is a " + type + ", not a table"};

    Statement columns = Prepare(db, kColumns);
    BindText(columns.get(), 1, kTable);
    std::string shape;
    bool keyOk = false;
    bool valueOk = false;
    int count = 0;
    StepAll(db, columns.get(), "reading the prefs table", [&](sqlite3_stmt* row) {
        std::string name = Text(row, 0);
        std::string columnType = Text(row, 1);
        bool notNull = sqlite3_column_int(row, 2) != 0;
        int primaryKey = sqlite3_column_int(row, 3);
        if (count > 0) shape += ", ";
        shape += name + " " + columnType;
        keyOk |= count == 0 && name == "key" && columnType == "TEXT" && primaryKey == 1;
        valueOk |=
            count == 1 && name == "value" && columnType == "INTEGER" && notNull && primaryKey == 0;
        ++count;
    });
    if (count != 2 || !keyOk || !valueOk) {
        throw OpenFailure{Failure::NotAStore,
                          "the prefs table has another shape (" + shape +
                              ") than (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"};
    }
    return true;
}

std::string Describe(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(row, column));
        case SQLITE_FLOAT:
            return "the real number " + std::to_string(sqlite3_column_double(row, column));
        case SQLITE_TEXT: {
            std::string text = Text(row, column);
            bool cut = text.size() > kShownTextLength;
            return "the text " + Quote(text.substr(0, kShownTextLength)) + (cut ? "..." : "");
        }
        case SQLITE_BLOB:
            return "a blob of " + std::to_string(sqlite3_column_bytes(row, column)) + " bytes";
        default:
            return "NULL";
    }
}

// Reads every key into `values`; rows it cannot use are reported and left in the file.
void LoadValues(sqlite3* db, const std::string& fileName,
                std::map<std::string, int, std::less<>>& values) {
    Statement select = Prepare(db, kSelectAll);
    StepAll(db, select.get(), "reading the keys", [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            Log::Error("preferences file " + fileName + ": a key that is " + Describe(row, 0) +
                       " instead of a text is ignored and left in the file");
            return;
        }
        std::string key = Text(row, 0);
        if (sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
            constexpr sqlite3_int64 kMin = std::numeric_limits<int>::min();
            constexpr sqlite3_int64 kMax = std::numeric_limits<int>::max();
            sqlite3_int64 value = sqlite3_column_int64(row, 1);
            if (value >= kMin && value <= kMax) {
                values.emplace(std::move(key), static_cast<int>(value));
                return;
            }
            // Read as absent, the key would be seeded afresh (a balance back to its first-run
            // value) and the stored number overwritten at once. The nearest 32-bit value keeps
            // the key present and the number in the file until the game stores that key.
            const int nearest = static_cast<int>(std::clamp(value, kMin, kMax));
            Log::Error("preferences file " + fileName + ": key " + Quote(key) + " holds " +
                       std::to_string(value) + ", beyond a signed 32-bit integer; it reads as " +
                       std::to_string(nearest) + ", the nearest one, and " +
                       std::to_string(value) +
                       " stays in the file until the game stores that key again");
            values.emplace(std::move(key), nearest);
            return;
        }
        Log::Error("preferences file " + fileName + ": key " + Quote(key) + " holds " +
                   Describe(row, 1) +
                   ", not a signed 32-bit integer; it reads as absent, so the game may store a "
                   "new value under that key, which replaces it in the file");
    });
}

struct Opened {
    StoreConnection connection;
    std::map<std::string, int, std::less<>> values;
};

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::filesystem::path Companion(const std::filesystem::path& file, std::string_view suffix) {
    return file.string() + std::string(suffix);
}

// Looks at the file before SQLite does: SQLite deletes a log it finds beside a file that is
// not a database, or beside an empty one, and that log may be all that is left of the values.
void CheckBeforeOpening(const std::filesystem::path& file) {
    std::error_code ec;
    std::uintmax_t size = Exists(file) ? std::filesystem::file_size(file, ec) : 0;
    if (ec) throw OpenFailure{Failure::Unusable, "reading its size: " + ec.message()};
    if (size == 0) {
        for (std::string_view companion : {"-wal", "-journal"}) {
            if (Exists(Companion(file, companion)))
                throw OpenFailure{Failure::NotAStore, "an empty or missing database beside a " +
                                                          std::string(companion) + " file"};
        }
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string header(kSqliteHeader.size(), '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    if (!in) {
        if (in.eof()) throw OpenFailure{Failure::NotAStore, "not an SQLite file (too short)"};
        throw OpenFailure{Failure::Unusable, "cannot read it"};
    }
    if (header != kSqliteHeader) throw OpenFailure{Failure::NotAStore, "not an SQLite file"};
}

Opened OpenStore(const std::filesystem::path& file) {
    CheckBeforeOpening(file);
    const std::string fileName = file.string();
    sqlite3* raw = nullptr;
    int code =
        sqlite3_open_v2(fileName.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Opened opened;
    opened.connection.connection.reset(raw);
    sqlite3* db = raw;
    try {
        if (code != SQLITE_OK) Fail(db, code, "opening");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (sqlite3_db_readonly(db, "main") == 1)
            throw OpenFailure{Failure::Unusable, "the file is read-only"};

        // Nothing is written before the file is known to be ours.
        CheckIntegrity(db);
        bool hasTable = CheckTable(db);

        std::string mode;
        Statement journal = Prepare(db, "PRAGMA journal_mode=WAL");
        StepAll(db, journal.get(), "switching to WAL",
                [&](sqlite3_stmt* row) { mode = Text(row, 0); });
        opened.connection.wal = mode == "wal";
        // In WAL mode a commit is safe from a crash of the process once it returns, and Save
        // adds safety from power loss; without WAL (a file system that cannot share memory)
        // every commit is synced.
        RunOnce(db, opened.connection.wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL",
                "setting the sync mode");
        if (!hasTable) RunOnce(db, kCreateTable, "creating the prefs table");
        LoadValues(db, fileName, opened.values);

        opened.connection.upsert = Prepare(db, kUpsert, SQLITE_PREPARE_PERSISTENT);
        opened.connection.deleteKey = Prepare(db, kDeleteKey, SQLITE_PREPARE_PERSISTENT);
        opened.connection.deleteAll = Prepare(db, kDeleteAll, SQLITE_PREPARE_PERSISTENT);
        if (opened.connection.wal)
            opened.connection.checkpoint = Prepare(db, kCheckpoint, SQLITE_PREPARE_PERSISTENT);
    } catch (const OpenFailure&) {
        // Closing would checkpoint the log into a file we refuse and then delete the log.
        if (db != nullptr) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        throw;
    }
    return opened;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A name beside `file` that neither it nor its companions would overwrite.
std::optional<std::filesystem::path> FreeCorruptName(const std::filesystem::path& file) {
    std::string base = file.string() + std::string(kCorruptTag) + TimeStamp();
    for (int counter = 1; counter <= kMaxCorruptNames; ++counter) {
        std::string candidate = counter == 1 ? base : base + "-" + std::to_string(counter);
        bool taken = Exists(candidate);
        for (std::string_view companion : kCompanions)
            taken = taken || Exists(Companion(candidate, companion));
        if (!taken) return candidate;
    }
    return std::nullopt;
}

// Moves the file and its companions aside; nothing is ever deleted.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& destination,
               std::string& error) {
    std::optional<std::filesystem::path> freeName = FreeCorruptName(file);
    if (!freeName) {
        error = "no free name beside it";
        return false;
    }
    destination = *freeName;
    std::error_code ec;
    if (Exists(file)) std::filesystem::rename(file, destination, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (std::string_view companion : kCompanions) {
        std::filesystem::path from = Companion(file, companion);
        if (!Exists(from)) continue;
        std::filesystem::rename(from, Companion(destination, companion), ec);
        // A companion left behind would be read into the fresh store, so none may stay.
        if (ec) {
            error = "moving " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

struct SqlitePreferenceStore::Database : StoreConnection {
    explicit Database(StoreConnection&& connection) : StoreConnection(std::move(connection)) {}
};

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(
    const std::filesystem::path& file) {
    return std::make_unique<SqlitePreferenceStore>(file, PrivateTag{});
}

SqlitePreferenceStore::SqlitePreferenceStore(const std::filesystem::path& file, PrivateTag)
    : m_file(file) {
    const std::string fileName = file.string();
    const std::string inMemory = "; this run keeps its preferences in memory only";
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        Log::Error("preferences: cannot create the folder " + file.parent_path().string() +
                   " for " + fileName + ": " + ec.message() + inMemory);
        return;
    }
    auto attempt = [&]() -> std::optional<OpenFailure> {
        try {
            Opened opened = OpenStore(file);
            m_database = std::make_unique<Database>(std::move(opened.connection));
            m_values = std::move(opened.values);
            return std::nullopt;
        } catch (const OpenFailure& failure) {
            return failure;
        }
    };

    std::optional<OpenFailure> failure = attempt();
    if (!failure) return;
    if (failure->kind == Failure::Unusable) {
        Log::Error("preferences: cannot use " + fileName + ": " + failure->reason + inMemory);
        return;
    }
    std::filesystem::path aside;
    std::string moveError;
    if (!MoveAside(file, aside, moveError)) {
        Log::Error("preferences: " + fileName + " is not a valid preference store (" +
                   failure->reason + ") and cannot be moved aside (" + moveError +
                   "); it is left untouched" + inMemory);
        return;
    }
    Log::Error("preferences: " + fileName + " is not a valid preference store (" + failure->reason +
               "); it was moved aside to " + aside.string() + " and a fresh store is started");
    if (std::optional<OpenFailure> again = attempt()) {
        Log::Error("preferences: cannot create a fresh store in " + fileName + ": " +
                   again->reason + inMemory);
    }
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    return m_values.contains(key);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    if (auto it = m_values.find(key); it != m_values.end()) {
        it->second = value;
    } else {
        m_values.emplace(std::string(key), value);
    }
    if (!m_database) return;
    sqlite3* db = m_database->connection.get();
    sqlite3_stmt* upsert = m_database->upsert.get();
    // Outside a transaction the statement commits on its own: the value is in the file (in
    // WAL mode: in the write-ahead log) when this returns.
    int code = SQLITE_MISUSE;
    if (BindText(upsert, 1, key) && sqlite3_bind_int(upsert, 2, value) == SQLITE_OK)
        code = sqlite3_step(upsert);
    std::string message = code == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    if (code != SQLITE_DONE) {
        Log::Error("preferences: cannot store key " + Quote(key) + " in " + m_file.string() + ": " +
                   message + "; the value is kept for this run only");
    }
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
    if (auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
    if (!m_database) return;
    sqlite3_stmt* remove = m_database->deleteKey.get();
    int code = BindText(remove, 1, key) ? sqlite3_step(remove) : SQLITE_MISUSE;
    std::string message =
        code == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_database->connection.get());
    sqlite3_reset(remove);
    sqlite3_clear_bindings(remove);
    if (code != SQLITE_DONE) {
        Log::Error("preferences: cannot delete key " + Quote(key) + " from " + m_file.string() +
                   ": " + message + "; it may come back at the next start");
    }
}

void SqlitePreferenceStore::DeleteAll() {
    m_values.clear();
    if (!m_database) return;
    sqlite3_stmt* removeAll = m_database->deleteAll.get();
    int code = sqlite3_step(removeAll);
    std::string message =
        code == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_database->connection.get());
    sqlite3_reset(removeAll);
    if (code != SQLITE_DONE) {
        Log::Error("preferences: cannot delete the keys in " + m_file.string() + ": " + message +
                   "; they may come back at the next start");
    }
}

void SqlitePreferenceStore::Save() {
    if (!m_database) return;
    sqlite3* db = m_database->connection.get();
    // Why this is durable: with synchronous=NORMAL a commit only appends to the write-ahead
    // log, which reaches the disk at the next checkpoint. A FULL checkpoint first fsyncs the log,
    // copies every committed page into the database file and fsyncs that file, so when it
    // reports every frame copied, everything committed so far is in a synced database file.
    // If another connection holds back part of the log, the log itself is fsynced instead:
    // SQLite replays a synced log at the next open. Without WAL every commit is already synced.
    if (m_database->wal) {
        sqlite3_stmt* checkpoint = m_database->checkpoint.get();
        bool complete = false;
        int code = SQLITE_ROW;
        while ((code = sqlite3_step(checkpoint)) == SQLITE_ROW) {
            int busy = sqlite3_column_int(checkpoint, 0);
            int logFrames = sqlite3_column_int(checkpoint, 1);
            int copiedFrames = sqlite3_column_int(checkpoint, 2);
            complete = busy == 0 && copiedFrames == logFrames;
        }
        std::string message = code == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
        sqlite3_reset(checkpoint);
        if (!complete) {
            sqlite3_file* log = nullptr;
            if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
                log == nullptr || log->pMethods == nullptr ||
                log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) != SQLITE_OK) {
                Log::Error("preferences: cannot make " + m_file.string() + " durable now" +
                           (message.empty() ? std::string() : ": " + message) +
                           "; the values are stored but a power loss could lose the latest");
            }
        }
    }
    // The file's own directory entry must be on disk too, for a store created in this run.
    SyncDirectory(m_file.parent_path());
}

}  // namespace lh
