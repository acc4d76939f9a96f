#pragma once
// Small stand-ins of the kit tests: a GameAnalytics that keeps the error logs it is handed, a
// preference store that counts its saves, and a temporary directory.

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/PreferenceStore.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "support/QuietGameAnalytics.hpp"

namespace lh::test {

/// Keeps every HandleLog call; every other operation does nothing.
class ErrorLogGameAnalytics final : public QuietGameAnalytics {
public:
    struct Record {
        std::string logString;
        std::string stackTrace;
        LogLevel type;
    };

    void HandleLog(std::string_view logString, std::string_view stackTrace,
                   LogLevel type) override {
        records.push_back({std::string(logString), std::string(stackTrace), type});
    }

    std::vector<Record> records;
};

/// A directory of its own, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device device;
        m_path = std::filesystem::temp_directory_path() /
                 ("lh-ads-" + std::to_string(device()) + "-" + std::to_string(device()));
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

/// A store over values kept elsewhere (so they outlive an engine, as on disk) that counts Save
/// calls.
class CountingPreferenceStore final : public PreferenceStore {
public:
    CountingPreferenceStore(int& saves, MemoryPreferenceStore& values)
        : m_saves(saves), m_values(values) {}
    int GetInt(std::string_view key, int defaultValue) const override {
        return m_values.GetInt(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override { m_values.SetInt(key, value); }
    bool HasKey(std::string_view key) const override { return m_values.HasKey(key); }
    void Save() override { ++m_saves; }
    void DeleteKey(std::string_view key) override { m_values.DeleteKey(key); }
    void DeleteAll() override { m_values.DeleteAll(); }

private:
    int& m_saves;
    MemoryPreferenceStore& m_values;
};

}  // namespace lh::test
