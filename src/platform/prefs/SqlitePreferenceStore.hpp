#pragma once
// The stored preferences kept in an SQLite file (prefs.sqlite3 in the data directory).

#include "platform/core/PreferenceStore.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace lh {

/// Preferences in one SQLite table, mirrored in memory. Every write is committed when SetInt
/// returns (it survives the process being killed); Save also makes it survive a power loss.
/// A damaged file is moved aside and replaced by a fresh store; when no file can be used the
/// store keeps working in memory. Main thread only.
class SqlitePreferenceStore final : public PreferenceStore {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

  public:
    /// Opens (or creates, with its missing folders) the store in `file`. Never null: problems
    /// are logged and the store falls back as described above.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file);

    /// Use Open.
    SqlitePreferenceStore(const std::filesystem::path& file, PrivateTag);
    /// Closes the file; a clean close folds the write-ahead log into it.
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    using PreferenceStore::GetInt;
    /// The stored value, or `defaultValue`; served from memory.
    int GetInt(std::string_view key, int defaultValue) const override;
    /// Stores the value in memory and commits it to the file before returning.
    void SetInt(std::string_view key, int value) override;
    /// True when the key holds a readable value.
    bool HasKey(std::string_view key) const override;
    /// Makes every write so far durable on disk (survives a power loss).
    void Save() override;
    /// Removes one key, from memory and file.
    void DeleteKey(std::string_view key) override;
    /// Removes every key, from memory and file.
    void DeleteAll() override;

    /// False when no file could be used and the values live in memory only.
    bool IsPersistent() const { return m_database != nullptr; }
    /// The file this store was opened on.
    const std::filesystem::path& File() const { return m_file; }

  private:
    struct Database;

    std::filesystem::path m_file;
    std::unique_ptr<Database> m_database;  // null: memory only
    std::map<std::string, int, std::less<>> m_values;
};

}  // namespace lh
