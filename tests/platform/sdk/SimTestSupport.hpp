#pragma once
// Small helpers of the simulator tests: a fresh data directory, a thread-safe event log, and
// reading JSON-lines files.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace lh::sdk::sim::test {

/// A data directory of its own, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device device;
        m_path = std::filesystem::temp_directory_path() /
                 ("lh-sdk-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// What the callbacks saw, in arrival order, with the thread each ran on.
class EventLog {
public:
    void Add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        m_threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }
    std::size_t Count(const std::string& event) const {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count(m_events.begin(), m_events.end(), event));
    }
    bool Has(const std::string& event) const { return Count(event) > 0; }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
        m_threads.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

/// Polls `done` until it holds or `timeout` (real time) has passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Every line of a JSON-lines file, parsed keeping the key order.
inline std::vector<nlohmann::ordered_json> ReadJsonl(const std::filesystem::path& file) {
    std::vector<nlohmann::ordered_json> records;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        records.push_back(nlohmann::ordered_json::parse(line));
    return records;
}

}  // namespace lh::sdk::sim::test
