#pragma once
// --report FILE: a JSON summary of a run written at exit (scene, frames, game time, the level
// and how its attempt stands, stored coins, revives, full-screen ads shown per format), for
// replay expectations and CI. Kept in this header so the app's source list stays as it is.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "flow/LevelRunStats.hpp"
#include "flow/PrefKeys.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/PreferenceStore.hpp"
#include "platform/sdk/sim/FullScreenPresenter.hpp"

namespace lh {

/// Counts the full-screen ads presented, by format, and hands each to the presenter that shows
/// it. Present may be called on any thread: the counters are atomic.
class FullScreenShowCounter final : public sdk::sim::FullScreenPresenter {
public:
    /// `inner` shows the ads and must outlive this counter.
    explicit FullScreenShowCounter(sdk::sim::FullScreenPresenter& inner) : m_inner(inner) {}

    void Present(const sdk::sim::FullScreenAdRequest& request,
                 std::function<void(sdk::sim::FullScreenOutcome)> closed) override {
        const auto slot = static_cast<std::size_t>(request.format);
        if (slot < m_counts.size()) m_counts[slot].fetch_add(1, std::memory_order_relaxed);
        m_inner.Present(request, std::move(closed));
    }

    /// Ads of `format` presented so far.
    int Count(sdk::sim::SimFormat format) const {
        const auto slot = static_cast<std::size_t>(format);
        return slot < m_counts.size() ? m_counts[slot].load(std::memory_order_relaxed) : 0;
    }

private:
    sdk::sim::FullScreenPresenter& m_inner;
    std::array<std::atomic<int>, 5> m_counts{};  // by SimFormat
};

/// Builds and writes the run summary.
class RunReport {
public:
    /// The summary of `engine` after `frames` frames; `shows` may be null (no ads counted).
    static nlohmann::ordered_json Build(Engine& engine, long frames,
                                        const FullScreenShowCounter* shows) {
        using sdk::sim::SimFormat;
        nlohmann::ordered_json report;
        report["scene"] = engine.ActiveScene().name;
        report["buildIndex"] = engine.ActiveScene().buildIndex;
        report["frames"] = frames;
        report["gameTime"] = engine.time().time;
        const LevelRunStats* stats = engine.FindService<LevelRunStats>();
        if (stats && stats->inLevel) {
            report["level"] = stats->levelIndex;
            report["result"] = std::string(LevelRunStats::ResultName(stats->result));
        } else {
            report["level"] = nullptr;  // no level controller ran
            report["result"] =
                std::string(LevelRunStats::ResultName(LevelRunStats::Result::Playing));
        }
        report["wins"] = stats ? stats->wins : 0;
        report["fails"] = stats ? stats->fails : 0;
        report["revives"] = stats ? stats->revives : 0;
        report["coins"] = engine.prefs().GetInt(PrefKeys::kCoins);
        nlohmann::ordered_json ads;
        ads["interstitial"] = shows ? shows->Count(SimFormat::Interstitial) : 0;
        ads["rewarded"] = shows ? shows->Count(SimFormat::Rewarded) : 0;
        ads["appOpen"] = shows ? shows->Count(SimFormat::AppOpen) : 0;
        report["adsShown"] = ads;
        return report;
    }

    /// Writes `report` to `file` through a temporary beside it, so a reader never sees half a
    /// file. False with `error` naming the file.
    static bool Write(const nlohmann::ordered_json& report, const std::filesystem::path& file,
                      std::string& error) {
        std::filesystem::path temp = file;
        temp += ".tmp";
        {
            std::ofstream out(temp, std::ios::trunc);
            if (!out) {
                error = "--report: cannot write \"" + temp.string() + "\"";
                return false;
            }
            out << report.dump(2) << '\n';
            if (!out.flush()) {
                error = "--report: writing \"" + temp.string() + "\" failed";
                return false;
            }
        }
        std::error_code ec;
        std::filesystem::rename(temp, file, ec);
        if (ec) {
            error = "--report: cannot replace \"" + file.string() + "\": " + ec.message();
            std::filesystem::remove(temp, ec);
            return false;
        }
        return true;
    }
};

}  // namespace lh
