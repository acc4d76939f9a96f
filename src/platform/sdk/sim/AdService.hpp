#pragma once
// The one simulated ad service behind both ad SDK simulators: it decides, per network and
// format, whether and when a load fills, how long an ad stays showable, how a full-screen show
// unfolds and what each impression pays, and it runs banner-type views with their refresh. The
// SDK simulators turn its answers into their own SDK's events and error codes.
//
// Threads: every hook below is called on a simulator thread (a scheduler callback), never on
// the thread that made the request. Everything is safe to call from any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/sdk/sim/BannerPresenter.hpp"
#include "platform/sdk/sim/FullScreenPresenter.hpp"
#include "platform/sdk/sim/SimAdTypes.hpp"
#include "platform/sdk/sim/SimScheduler.hpp"
#include "platform/sdk/sim/SimSettings.hpp"

namespace lh::sdk::sim {

/// Where each network's callbacks run; a null one runs them on the ad service's scheduler.
/// Real SDKs raise their events on threads of their own, so AdMob's and MAX's interleave.
struct AdNetworkSchedulers {
    SimScheduler* admob = nullptr;  ///< AdMob's loads, shows, views and events
    SimScheduler* max = nullptr;    ///< MAX's
};

/// The simulated ad networks. The scheduler and the presenters must outlive it; it must outlive
/// the SDK simulators built on it.
class AdService {
public:
    /// Where the simulators record the loads in the data directory (see RecordLoadsTo).
    static constexpr const char* kLoadRecordsFile = "analytics/adloads.jsonl";

    /// One ad that a load brought.
    struct Creative {
        std::uint64_t id = 0;                    ///< numbers the ads of one service
        SimNetwork network = SimNetwork::AdMob;  ///< who loaded it
        SimFormat format = SimFormat::Banner;    ///< for which format
        std::string adUnitId;                    ///< for which ad unit
        /// The network that served it: "AdMob" for AdMob, one of the settings' names for MAX.
        std::string networkName;
        double loadedAt = 0;            ///< simulated time of its arrival
        double expiresAt = 0;           ///< no longer showable from this simulated time on
        std::int64_t paidMicros = 0;    ///< AdMob's value of one impression
        std::string currencyCode;       ///< of paidMicros
        double revenue = 0;             ///< MAX's value of one impression, USD
        std::string waterfallName;      ///< MAX only
        std::string waterfallTestName;  ///< MAX only
    };

    /// Why a load brought no ad.
    enum class LoadFailure { NoFill, NetworkError, InternalError, InvalidRequest };

    /// The answer of one load: an ad, or a failure with a message.
    struct LoadResult {
        std::optional<Creative> creative;           ///< the ad, if any
        LoadFailure failure = LoadFailure::NoFill;  ///< else why not
        std::string message;                        ///< and in words
    };

    /// Why a full-screen show did not happen.
    enum class ShowFailure { AlreadyShowing, Expired, Failed };

    /// What a full-screen show reports, each on a simulator thread, each at most once:
    /// opened, impression, paid, then (after the close) reward and closed - or failed alone.
    struct ShowHooks {
        std::function<void()> opened;      ///< the ad covers the screen
        std::function<void()> impression;  ///< it was counted
        std::function<void()> paid;        ///< it was paid for
        std::function<void()> reward;      ///< rewarded ads watched to the end only
        std::function<void()> closed;      ///< the user closed it
        std::function<void(ShowFailure, const std::string&)> failed;  ///< it did not show
    };

    /// How a banner-type view reports, on simulator threads.
    struct ViewHooks {
        std::function<void(const Creative&)> loaded;                  ///< a load brought an ad
        std::function<void(LoadFailure, const std::string&)> failed;  ///< a load brought none
        /// One impression of `Creative`: when it first shows, after each refresh while shown.
        std::function<void(const Creative&)> paid;
    };

    /// When a view refreshes.
    enum class RefreshMode {
        AfterFirstFill,  ///< by itself once a load has filled (AdMob)
        OnRequest        ///< once StartViewRefresh is called (MAX)
    };

    /// A new view, not yet loading.
    struct ViewSpec {
        SimNetwork network = SimNetwork::AdMob;             ///< whose view
        SimFormat format = SimFormat::Banner;               ///< Banner or Mrec
        std::string adUnitId;                               ///< what it loads
        ViewAnchor anchor = ViewAnchor::BottomCenter;       ///< where it sits
        int width = 320;                                    ///< dp
        int height = 50;                                    ///< dp
        bool visible = true;                                ///< shown as soon as it has an ad
        RefreshMode refresh = RefreshMode::AfterFirstFill;  ///< when it refreshes
    };

    using NetworkSchedulers = AdNetworkSchedulers;

    /// The service with its settings, clock and presenters. `scheduler` keeps the clock; the
    /// network schedulers, when given, must count time alike and outlive the service.
    AdService(const SimSettings& settings, SimScheduler& scheduler, FullScreenPresenter& fullScreen,
              BannerPresenter& banners, NetworkSchedulers networks = {});
    /// No hook runs once this returns; views leave the screen.
    ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    /// Loads one ad; `onResult` runs after the load latency, or never (the never-answer fault).
    void Load(SimNetwork network, SimFormat format, const std::string& adUnitId,
              std::function<void(const LoadResult&)> onResult);
    /// True while `creative` has not expired.
    bool IsUnexpired(const Creative& creative) const;
    /// Shows a full-screen ad through the presenter. Only one full-screen ad of either network
    /// shows at a time.
    void Show(const Creative& creative, ShowHooks hooks);

    /// Makes a view; returns its id.
    std::uint64_t CreateView(const ViewSpec& spec, ViewHooks hooks);
    /// Starts a load of the view; its answer replaces the view's ad when it fills.
    void LoadView(std::uint64_t viewId);
    /// Lets the view load afresh every refresh interval (RefreshMode::OnRequest).
    void StartViewRefresh(std::uint64_t viewId);
    /// Shows or hides the view; a shown view pays for an ad that had not shown yet.
    void SetViewVisible(std::uint64_t viewId, bool visible);
    /// Changes the view's width (dp); a shown view is shown again at the new width.
    void SetViewWidth(std::uint64_t viewId, int width);
    /// Removes the view for good; none of its hooks runs afterwards.
    void DestroyView(std::uint64_t viewId);

    /// Runs `callback` on a simulator thread of `network` after `delaySeconds`, unless the
    /// service is gone.
    void Post(SimNetwork network, double delaySeconds, std::function<void()> callback,
              std::string description);
    /// Post after the settings' event latency.
    void PostEvent(SimNetwork network, std::function<void()> callback, std::string description);
    /// Simulated seconds now.
    double Now() const;

    /// Every load from now on fails with a network error (or no longer does).
    void SetOffline(bool offline);
    /// True while offline.
    bool IsOffline() const;
    /// The app went to the background (false) or came back (true). Drives the faults that
    /// real SDKs show around it: a full-screen show that loses its events, views that leave
    /// the screen. Called before the SDKs report the change.
    void SetAppInForeground(bool foreground);
    /// The screen size in density-independent pixels, for adaptive sizes; the desktop
    /// back-end updates it when the window changes.
    void SetScreenSize(int width, int height);
    /// The screen's (width, height) in dp.
    std::pair<int, int> ScreenSize() const;

    /// The settings it runs by.
    const SimSettings& Settings() const;

    /// Appends every later load, full-screen or view, to `file` as JSON lines (rotated like the
    /// analytics records): a "request" record when it is asked for and an "answer" record with
    /// its result when that comes, so requests and fills per ad unit can be counted after a
    /// run, as the networks' own dashboards do. A load that never answers has no answer record.
    void RecordLoadsTo(const std::filesystem::path& file);

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};

}  // namespace lh::sdk::sim
