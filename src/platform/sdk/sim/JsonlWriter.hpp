#pragma once
// Appends one JSON record per line to a file, from any thread, in the order of the calls.

#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

namespace lh::sdk::sim {

/// One JSON-lines file. The folder is made on the first write. A failed write is an error line
/// in the engine's log (once until writing works again); the record is lost, the caller goes on.
class JsonlWriter {
public:
    /// Appends to `file`; nothing is opened before the first record.
    explicit JsonlWriter(std::filesystem::path file);
    /// Appends `record` as one line and flushes it. Any thread.
    void Append(const nlohmann::ordered_json& record);
    /// The file written.
    const std::filesystem::path& File() const { return m_file; }

private:
    const std::filesystem::path m_file;
    // Guards m_out and m_failing: analytics records come from the main thread and SDK threads.
    std::mutex m_mutex;
    std::ofstream m_out;
    bool m_failing = false;
};

}  // namespace lh::sdk::sim
