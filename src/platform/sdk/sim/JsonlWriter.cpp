/*
 * Appends records as single JSON lines and rotates the file into numbered older ones before it
 * would pass its cap. Append does all the work under one mutex, opening the file on first use;
 * Open and Rotate rely on that lock and take none themselves.
 */
#include "platform/sdk/sim/JsonlWriter.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/core/Log.hpp"

namespace lh::sdk::sim {

std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm utc{};
    // The reentrant form, since several threads may ask for the time at once.
    gmtime_r(&seconds, &utc);
    char buffer[40];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    // Padded to three digits: 7 milliseconds end the text with ".007Z".
    std::snprintf(buffer + length, sizeof buffer - length, ".%03dZ", millis);
    return buffer;
}

// Out-of-range limits are raised: a cap of 0 becomes 1 byte, which gives each record its own file,
// and a negative count keeps no old files.
JsonlWriter::JsonlWriter(std::filesystem::path file, std::uintmax_t maxBytes, int keptFiles)
    : m_file(std::move(file)),
      m_maxBytes(std::max<std::uintmax_t>(1, maxBytes)),
      m_keptFiles(std::max(0, keptFiles)) {}

std::filesystem::path JsonlWriter::Rotated(int n) const {
    return m_file.string() + "." + std::to_string(n);
}

void JsonlWriter::Open() {
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    // A file left by an earlier run counts toward the cap.
    const std::uintmax_t existing = std::filesystem::file_size(m_file, ec);
    // A missing file sets the error code and counts as empty.
    m_size = ec ? 0 : existing;
    m_out.open(m_file, std::ios::app);
}

void JsonlWriter::Rotate() {
    m_out.close();
    m_out.clear();
    std::error_code ec;
    if (m_keptFiles == 0) {
        std::filesystem::remove(m_file, ec);
    } else {
        std::filesystem::remove(Rotated(m_keptFiles), ec);
        // Runs from the highest number down so that no file is overwritten. With three kept, .3 is
        // removed, .2 becomes .3, .1 becomes .2, and the current file becomes .1.
        for (int n = m_keptFiles - 1; n >= 1 && !ec; --n)
            if (std::filesystem::exists(Rotated(n), ec))
                std::filesystem::rename(Rotated(n), Rotated(n + 1), ec);
        if (!ec) std::filesystem::rename(m_file, Rotated(1), ec);
    }
    if (ec) {
        // The records go on into the full file rather than being lost; the cap waits.
        if (!m_rotationFailing)
            Log::Error(m_file.string() + ": cannot rotate the analytics records (" + ec.message() +
                       "); the file grows past its cap of " + std::to_string(m_maxBytes) +
                       " bytes until it can");
        m_rotationFailing = true;
    } else {
        m_rotationFailing = false;
    }
    // Reads the size again, so after a failed rotation the next record tries once more.
    Open();
}

void JsonlWriter::Append(const nlohmann::ordered_json& record) {
    // Invalid UTF-8 in a text becomes U+FFFD instead of an exception.
    const std::string line =
        record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    std::lock_guard lock(m_mutex);
    if (!m_out.is_open()) Open();
    // A file holding records is never split mid-record; one record alone may pass the cap.
    if (m_size > 0 && m_size + line.size() > m_maxBytes) Rotate();
    m_out << line;
    // Flushing each record brings a write error to light here, not at a later record.
    m_out.flush();
    if (!m_out) {
        if (!m_failing)
            Log::Error(m_file.string() +
                       ": cannot append analytics records; they are lost until it can");
        m_failing = true;
        // Closed so that the next Append opens the file afresh; the failing flag limits the log to
        // one line per run of failures.
        m_out.close();
        m_out.clear();
        return;
    }
    m_size += line.size();
    m_failing = false;
}

}  // namespace lh::sdk::sim
