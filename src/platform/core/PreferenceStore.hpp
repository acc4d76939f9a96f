#pragma once
// The stored preferences as the engine offers them: string keys mapped to signed 32-bit integers.

#include <map>
#include <string>
#include <string_view>

namespace lh {

/// The five operations the game uses on its stored preferences. Main thread only.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    /// The stored value, or 0 when the key is absent.
    int GetInt(std::string_view key) const { return GetInt(key, 0); }
    /// The stored value, or `defaultValue` when the key is absent.
    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
    /// Creates or replaces the key; the value survives the process from the moment this returns.
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    /// Makes every write durable on disk now.
    virtual void Save() = 0;
    /// Removes one key, or every key (developer tools and tests).
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
};

/// A store that lives in memory only: the default of an engine with no data directory.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    int GetInt(std::string_view key, int defaultValue) const override {
        auto it = m_values.find(key);
        return it == m_values.end() ? defaultValue : it->second;
    }
    void SetInt(std::string_view key, int value) override { m_values[std::string(key)] = value; }
    bool HasKey(std::string_view key) const override { return m_values.contains(key); }
    void Save() override {}
    void DeleteKey(std::string_view key) override {
        if (auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
    }
    void DeleteAll() override { m_values.clear(); }

private:
    std::map<std::string, int, std::less<>> m_values;
};

}  // namespace lh
