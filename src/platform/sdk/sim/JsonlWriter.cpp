#include "platform/sdk/sim/JsonlWriter.hpp"

#include <system_error>

#include "platform/core/Log.hpp"

namespace lh::sdk::sim {

JsonlWriter::JsonlWriter(std::filesystem::path file) : m_file(std::move(file)) {}

void JsonlWriter::Append(const nlohmann::ordered_json& record) {
    // Invalid UTF-8 in a text becomes U+FFFD instead of an exception.
    const std::string line =
        record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::lock_guard lock(m_mutex);
    if (!m_out.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(m_file.parent_path(), ec);
        m_out.open(m_file, std::ios::app);
    }
    m_out << line << '\n';
    m_out.flush();
    if (!m_out) {
        if (!m_failing)
            Log::Error(m_file.string() +
                       ": cannot append analytics records; they are lost until it can");
        m_failing = true;
        m_out.close();
        m_out.clear();
        return;
    }
    m_failing = false;
}

}  // namespace lh::sdk::sim
