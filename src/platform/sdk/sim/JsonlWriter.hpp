#pragma once
// Appends one JSON record per line to a file, from any thread, in the order of the calls. The
// file is rotated at a size cap, so a long session's analytics cannot fill the disk.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace lh::sdk::sim {

/// The wall-clock time now, in UTC to the millisecond ("2026-12-26T05:54:15.925Z"): the
/// "time" of every analytics record.
std::string UtcTimestamp();

/// One JSON-lines file with its rotated predecessors. The folder is made on the first write. A
/// record that would take the file past `maxBytes` first moves it to "<file>.1" (".1" to ".2"
/// and so on, the oldest beyond `keptFiles` removed), so the records take at most
/// (keptFiles + 1) × maxBytes. A failed write or rotation is an error line in the engine's log
/// (once until it works again); a failed write loses its record, the caller goes on.
class JsonlWriter {
public:
    /// Size cap of one file in bytes: 4 MiB.
    static constexpr std::uintmax_t kDefaultMaxBytes = 4u << 20;
    /// Rotated files kept beside the current one.
    static constexpr int kDefaultKeptFiles = 3;

    /// Appends to `file`; nothing is opened before the first record. `maxBytes` above 0,
    /// `keptFiles` 0 or more (0: the full file is dropped when it rotates).
    explicit JsonlWriter(std::filesystem::path file, std::uintmax_t maxBytes = kDefaultMaxBytes,
                         int keptFiles = kDefaultKeptFiles);
    /// Appends `record` as one line and flushes it. Any thread.
    void Append(const nlohmann::ordered_json& record);
    /// The file written.
    const std::filesystem::path& File() const { return m_file; }
    /// The name of the `n`th rotated file (1 is the most recent).
    std::filesystem::path Rotated(int n) const;

private:
    void Open();
    void Rotate();

    const std::filesystem::path m_file;
    const std::uintmax_t m_maxBytes;
    const int m_keptFiles;
    // Guards every member below: analytics records come from the main thread and SDK threads.
    std::mutex m_mutex;
    std::ofstream m_out;
    std::uintmax_t m_size = 0;  // bytes in the open file
    bool m_failing = false;
    bool m_rotationFailing = false;
};

}  // namespace lh::sdk::sim
