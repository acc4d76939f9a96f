/*
 * Turns MAX calls into requests to the ad service and its answers into events on the owning
 * MaxSim. The state sits in a shared Core that the callbacks keep alive, while the gate, closed by
 * the destructor, stops late callbacks from reaching the destroyed owner. InitializeSdk has to
 * complete successfully before loads and banner creation go through; until then they are answered
 * by failure events. A full-screen ad goes from loading to ready, and showing it takes it out of
 * its unit. Code that raises events does so after releasing the Core's mutex, so a handler may
 * call the SDK again.
 */
#include "platform/sdk/sim/MaxSim.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/core/Log.hpp"
#include "platform/sdk/sim/CallbackGate.hpp"

namespace lh::sdk::sim {

using max::AdInfo;
using max::ErrorCode;
using max::ErrorInfo;

namespace {

constexpr int kBannerWidth = 320;  // dp, MAX's phone banner
constexpr int kBannerHeight = 50;
constexpr int kMrecWidth = 300;
constexpr int kMrecHeight = 250;

// One full-screen ad unit: at most one ad loading or loaded at a time, as in MAX.
struct Unit {
    // True from the request until its answer; `ready` is empty all that time.
    bool loading = false;
    // May hold an ad that has expired since it loaded, so readers also ask IsUnexpired.
    std::optional<AdService::Creative> ready;
};

std::string FormatText(SimFormat format) {
    switch (format) {
        case SimFormat::Banner: return "BANNER";
        case SimFormat::Mrec: return "MREC";
        case SimFormat::Interstitial: return "INTER";
        case SimFormat::Rewarded: return "REWARDED";
        case SimFormat::AppOpen: return "APPOPEN";
    }
    // Reached only by a value outside the enumerators; a format added without a case here would be
    // reported as a banner.
    return "BANNER";
}

// A null `creative` leaves the network, revenue and waterfall fields at their defaults, which is
// what a show without a ready ad reports. A creative with id 7 gets the network placement
// "sim-placement-7".
AdInfo InfoOf(const std::string& adUnitId, SimFormat format, const AdService::Creative* creative,
              const std::string& placement = {}) {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = FormatText(format);
    info.placement = placement;
    if (creative) {
        info.networkName = creative->networkName;
        info.networkPlacement = "sim-placement-" + std::to_string(creative->id);
        info.revenue = creative->revenue;
        info.waterfallInfo =
            max::WaterfallInfo{creative->waterfallName, creative->waterfallTestName};
    }
    return info;
}

ErrorInfo LoadErrorOf(AdService::LoadFailure failure, const std::string& message) {
    switch (failure) {
        case AdService::LoadFailure::NoFill: return {ErrorCode::NoFill, message};
        case AdService::LoadFailure::NetworkError: return {ErrorCode::NoNetwork, message};
        case AdService::LoadFailure::InternalError: return {ErrorCode::AdLoadFailed, message};
        case AdService::LoadFailure::InvalidRequest: return {ErrorCode::InvalidAdUnitId, message};
    }
    return {ErrorCode::Unspecified, message};
}

// An expired ad gets the same code that ShowFullScreen reports when the unit holds no usable ad,
// so a listener handles both cases alike.
ErrorInfo ShowErrorOf(AdService::ShowFailure failure, const std::string& message) {
    switch (failure) {
        case AdService::ShowFailure::AlreadyShowing:
            return {ErrorCode::FullscreenAdAlreadyShowing, message};
        case AdService::ShowFailure::Expired: return {ErrorCode::FullscreenAdNotReady, message};
        case AdService::ShowFailure::Failed: return {ErrorCode::Unspecified, message};
    }
    return {ErrorCode::Unspecified, message};
}

ViewAnchor AnchorOf(max::BannerPosition position) {
    using max::BannerPosition;
    switch (position) {
        case BannerPosition::TopLeft: return ViewAnchor::TopLeft;
        case BannerPosition::TopCenter: return ViewAnchor::TopCenter;
        case BannerPosition::TopRight: return ViewAnchor::TopRight;
        case BannerPosition::Centered: return ViewAnchor::Center;
        case BannerPosition::CenterLeft: return ViewAnchor::CenterLeft;
        case BannerPosition::CenterRight: return ViewAnchor::CenterRight;
        case BannerPosition::BottomLeft: return ViewAnchor::BottomLeft;
        case BannerPosition::BottomCenter: return ViewAnchor::BottomCenter;
        case BannerPosition::BottomRight: return ViewAnchor::BottomRight;
    }
    return ViewAnchor::BottomCenter;
}

const ErrorInfo kNotInitialized{ErrorCode::Unspecified, "MAX SDK is not initialized"};

}  // namespace

// Held by shared_ptr from the MaxSim and from the callbacks given to the service, so an answer
// that arrives after the MaxSim is gone still finds the mutex and the gate intact.
struct MaxSim::Core {
    Core(AdService& s, MaxSim& o) : service(s), owner(o) {}

    AdService& service;
    MaxSim& owner;  // reached only through a pass of the gate, so never after ~MaxSim
    const std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();

    // Guards every member below: the kit calls from the main thread, answers come on
    // simulator threads.
    mutable std::mutex mutex;
    Configuration config;
    // An entry is added once the service has made the view and removed by DestroyBanner.
    std::map<std::string, std::uint64_t> views;  // ad unit id -> service view id
    // A unit is made by its first load and then stays, empty or not.
    std::map<std::string, Unit> interstitials;
    std::map<std::string, Unit> rewardeds;

    std::function<void()> Guard(std::function<void()> callback) const {
        return CallbackGate::Guard(gate, std::move(callback));
    }

    void Verbose(const std::string& text) const {  // lock held
        if (config.verboseLogging) Log::Debug("MAX: " + text);
    }

    // Call with the mutex held and keep the reference no longer than the lock. Anything but
    // Rewarded falls to the interstitials, so a further full-screen format needs its own map here.
    // The same ad unit id used in both formats has two independent units.
    std::map<std::string, Unit>& UnitsOf(SimFormat format) {
        return format == SimFormat::Rewarded ? rewardeds : interstitials;
    }
};

namespace {

// The global events of the format, on the SDK object.
template <class Callbacks>
Callbacks& CallbacksOf(MaxSim& owner);
// The primary template has no body, so a callbacks type without a specialization fails to build
// instead of raising the wrong events.
template <>
max::InterstitialCallbacks& CallbacksOf<max::InterstitialCallbacks>(MaxSim& owner) {
    return owner.Interstitial;
}
template <>
max::RewardedCallbacks& CallbacksOf<max::RewardedCallbacks>(MaxSim& owner) {
    return owner.Rewarded;
}

// Decides under one lock between four outcomes: a posted refusal before start-up, silence while a
// load is under way (its answer serves both calls), a posted loaded event for an ad still usable,
// or a new request. As the check and the setting of `loading` share that lock, two threads loading
// the same unit send one request between them.
template <class Callbacks>
void LoadFullScreen(const std::shared_ptr<MaxSim::Core>& core, SimFormat format,
                    const std::string& adUnitId) {
    {
        std::lock_guard lock(core->mutex);
        if (!core->config.initialized) {
            // Posted, not raised here, because the mutex is held: a handler that loads again on
            // failure would lock it a second time.
            core->service.PostEvent(SimNetwork::Max, core->Guard([core, adUnitId] {
                CallbacksOf<Callbacks>(core->owner)
                    .OnAdLoadFailedEvent.Raise(adUnitId, kNotInitialized);
            }),
                                    "MAX load refused before start-up");
            return;
        }
        Unit& unit = core->UnitsOf(format)[adUnitId];
        if (unit.loading) {
            core->Verbose("a " + FormatText(format) + " ad of '" + adUnitId +
                          "' is loading already");
            return;
        }
        // An expired ad does not count as loaded; it falls through to a new request that replaces
        // it.
        if (unit.ready && core->service.IsUnexpired(*unit.ready)) {
            const AdInfo info = InfoOf(adUnitId, format, &*unit.ready);
            core->service.PostEvent(SimNetwork::Max, core->Guard([core, adUnitId, info] {
                CallbacksOf<Callbacks>(core->owner).OnAdLoadedEvent.Raise(adUnitId, info);
            }),
                                    "MAX ad already loaded");
            return;
        }
        unit.loading = true;
        unit.ready.reset();
        core->Verbose("loading a " + FormatText(format) + " ad of '" + adUnitId + "'");
    }
    // Sent after the lock is released, since the answer below takes the same mutex.
    core->service.Load(SimNetwork::Max, format, adUnitId,
                       [core, format, adUnitId](const AdService::LoadResult& result) {
                           // Kept in a variable to the end of the callback, because `owner` is
                           // used right up to the last Raise.
                           auto pass = core->gate->Enter();
                           if (!pass) return;
                           {
                               std::lock_guard lock(core->mutex);
                               Unit& unit = core->UnitsOf(format)[adUnitId];
                               // The unit is settled before the event goes out. A loaded handler
                               // can therefore show the ad at once, and a failure handler can load
                               // again without being ignored as a duplicate.
                               unit.loading = false;
                               unit.ready = result.creative;
                           }
                           auto& callbacks = CallbacksOf<Callbacks>(core->owner);
                           // Reads the result and not the unit: once the lock is gone, another
                           // thread may already have taken the ad to show it.
                           if (result.creative) {
                               callbacks.OnAdLoadedEvent.Raise(
                                   adUnitId, InfoOf(adUnitId, format, &*result.creative));
                           } else {
                               callbacks.OnAdLoadFailedEvent.Raise(
                                   adUnitId, LoadErrorOf(result.failure, result.message));
                           }
                       });
}

bool IsReady(const std::shared_ptr<MaxSim::Core>& core, SimFormat format,
             const std::string& adUnitId) {
    std::lock_guard lock(core->mutex);
    auto& units = core->UnitsOf(format);
    // Uses find, so asking about a unit that was never loaded does not create one.
    auto it = units.find(adUnitId);
    return it != units.end() && it->second.ready && core->service.IsUnexpired(*it->second.ready);
}

// Takes the ad out of its unit under the lock, so a loaded ad is shown at most once: of two
// simultaneous calls, one gets it and the other a display failure. The unit is empty from then on,
// so the next ad can be loaded while this one is still on screen. A show that fails later does not
// put the ad back.
template <class Callbacks>
void ShowFullScreen(const std::shared_ptr<MaxSim::Core>& core, SimFormat format,
                    const std::string& adUnitId, const std::string& placement) {
    std::optional<AdService::Creative> creative;
    {
        std::lock_guard lock(core->mutex);
        auto& units = core->UnitsOf(format);
        auto it = units.find(adUnitId);
        if (it != units.end() && it->second.ready && core->service.IsUnexpired(*it->second.ready)) {
            creative = std::move(it->second.ready);
            // Moving from an optional leaves it engaged; the reset is what marks the unit as
            // empty.
            it->second.ready.reset();
        }
        core->Verbose("showing a " + FormatText(format) + " ad of '" + adUnitId + "'");
    }
    if (!creative) {
        const AdInfo info = InfoOf(adUnitId, format, nullptr, placement);
        core->service.PostEvent(SimNetwork::Max, core->Guard([core, adUnitId, info] {
            CallbacksOf<Callbacks>(core->owner)
                .OnAdDisplayFailedEvent.Raise(
                    adUnitId,
                    ErrorInfo{ErrorCode::FullscreenAdNotReady, "Ad not ready to be shown"}, info);
        }),
                                "MAX show without a ready ad");
        return;
    }
    // Copied into each hook, so all events of one show carry the same network, revenue and
    // placement.
    const AdInfo info = InfoOf(adUnitId, format, &*creative, placement);
    // Runs `raise` with the format's events while the simulator lives.
    auto guarded = [core](std::function<void(Callbacks&)> raise) {
        return core->Guard(
            [core, raise = std::move(raise)] { raise(CallbacksOf<Callbacks>(core->owner)); });
    };
    AdService::ShowHooks hooks;
    hooks.opened =
        guarded([adUnitId, info](Callbacks& c) { c.OnAdDisplayedEvent.Raise(adUnitId, info); });
    hooks.paid =
        guarded([adUnitId, info](Callbacks& c) { c.OnAdRevenuePaidEvent.Raise(adUnitId, info); });
    hooks.closed =
        guarded([adUnitId, info](Callbacks& c) { c.OnAdHiddenEvent.Raise(adUnitId, info); });
    // Decided at compile time, so the interstitial callbacks type needs no reward event; for
    // interstitials the reward hook is left unset.
    if constexpr (std::is_same_v<Callbacks, max::RewardedCallbacks>) {
        hooks.reward = guarded([adUnitId, info](Callbacks& c) {
            c.OnAdReceivedRewardEvent.Raise(
                adUnitId, max::Reward{MaxSim::kRewardLabel, MaxSim::kRewardAmount}, info);
        });
    }
    // This hook takes arguments, which Guard's plain callbacks cannot, so it enters the gate
    // itself.
    hooks.failed = [core, adUnitId, info](AdService::ShowFailure failure,
                                          const std::string& message) {
        if (auto pass = core->gate->Enter()) {
            CallbacksOf<Callbacks>(core->owner)
                .OnAdDisplayFailedEvent.Raise(adUnitId, ShowErrorOf(failure, message), info);
        }
    };
    core->service.Show(*creative, std::move(hooks));
}

}  // namespace

// The Core only stores the reference to this object, which is still under construction here.
MaxSim::MaxSim(AdService& service) : m_core(std::make_shared<Core>(service, *this)) {}

// Callbacks still waiting in the service keep the Core alive after this, but find the gate closed
// and raise nothing.
MaxSim::~MaxSim() { m_core->gate->Close(); }

void MaxSim::SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) {
    std::lock_guard lock(m_core->mutex);
    m_core->config.testDeviceAdvertisingIds = std::move(advertisingIds);
}

void MaxSim::SetVerboseLogging(bool enabled) {
    std::lock_guard lock(m_core->mutex);
    m_core->config.verboseLogging = enabled;
}

void MaxSim::SetIsAgeRestrictedUser(bool ageRestricted) {
    std::lock_guard lock(m_core->mutex);
    m_core->config.ageRestrictedUser = ageRestricted;
}

void MaxSim::SetHasUserConsent(bool hasConsent) {
    std::lock_guard lock(m_core->mutex);
    m_core->config.hasUserConsent = hasConsent;
}

void MaxSim::SetSdkKey(const std::string& sdkKey) {
    std::lock_guard lock(m_core->mutex);
    m_core->config.sdkKey = sdkKey;
}

// The ad unit ids are only counted for the debug line; nothing is preloaded for them. Loads made
// before the latency is over are still refused.
void MaxSim::InitializeSdk(const std::vector<std::string>& adUnitIds) {
    // A local copy, so the lambda captures the Core and not `this`, which may be gone when it
    // runs.
    auto core = m_core;
    {
        std::lock_guard lock(core->mutex);
        std::string devices;
        for (const auto& id : core->config.testDeviceAdvertisingIds) devices += " " + id;
        core->Verbose(
            "starting with " + std::to_string(adUnitIds.size()) +
            " ad units; test devices:" + (devices.empty() ? std::string(" none") : devices));
    }
    m_core->service.Post(SimNetwork::Max, m_core->service.Settings().max.initLatency, core->Guard([core] {
        bool success;
        {
            std::lock_guard lock(core->mutex);
            // The key is read when start-up completes, so one set during the latency still counts.
            // Repeating start-up evaluates it anew: with the key since emptied, `initialized` goes
            // back to false.
            success = !core->config.sdkKey.empty();
            core->config.initialized = success;
        }
        if (!success)
            Log::Error("MAX simulator: no SDK key was set; start-up failed and no ad will load");
        // Raised after `initialized` is stored and the lock released, so a handler can load its
        // first ads straight away.
        core->owner.OnSdkInitializedEvent.Raise(max::SdkConfiguration{success});
    }),
                         "MAX initialization complete");
}

// Works in three stages: it checks and fills the view's description under the lock, has the
// service make the view without holding the lock, then records the id and starts the first load.
// Results arrive through the hooks as Banner events, for MRECs as well.
void MaxSim::CreateBanner(const std::string& adUnitId, max::BannerPosition position) {
    auto core = m_core;
    AdService::ViewSpec spec;
    {
        std::lock_guard lock(core->mutex);
        if (!core->config.initialized) {
            core->service.PostEvent(SimNetwork::Max, core->Guard([core, adUnitId] {
                core->owner.Banner.OnAdLoadFailedEvent.Raise(adUnitId, kNotInitialized);
            }),
                                    "MAX banner refused before start-up");
            return;
        }
        // The first view is kept. Overwriting its entry would lose the only record of its id, and
        // DestroyBanner could no longer reach it.
        if (core->views.contains(adUnitId)) {
            Log::Warning("MAX: a banner view for '" + adUnitId +
                         "' exists already; CreateBanner is ignored");
            return;
        }
        const auto& mrecs = core->service.Settings().max.mrecAdUnits;
        // A listed unit gets format MREC and 300 x 250; any other id, unknown ones included,
        // becomes a 320 x 50 banner.
        const bool isMrec = std::find(mrecs.begin(), mrecs.end(), adUnitId) != mrecs.end();
        spec.network = SimNetwork::Max;
        spec.format = isMrec ? SimFormat::Mrec : SimFormat::Banner;
        spec.adUnitId = adUnitId;
        spec.anchor = AnchorOf(position);
        spec.width = isMrec ? kMrecWidth : kBannerWidth;
        spec.height = isMrec ? kMrecHeight : kBannerHeight;
        // The view starts hidden, so its first ad can load before ShowBanner makes it visible.
        spec.visible = false;
        spec.refresh = AdService::RefreshMode::OnRequest;
        core->Verbose("creating a banner view for '" + adUnitId + "'");
    }
    const SimFormat format = spec.format;
    AdService::ViewHooks hooks;
    // The view hooks receive arguments, so each enters the gate by hand. The captured format makes
    // the ad info say "MREC" for an MREC unit although the event is a Banner one.
    hooks.loaded = [core, adUnitId, format](const AdService::Creative& creative) {
        if (auto pass = core->gate->Enter()) {
            core->owner.Banner.OnAdLoadedEvent.Raise(adUnitId, InfoOf(adUnitId, format, &creative));
        }
    };
    hooks.failed = [core, adUnitId](AdService::LoadFailure failure, const std::string& message) {
        if (auto pass = core->gate->Enter()) {
            core->owner.Banner.OnAdLoadFailedEvent.Raise(adUnitId, LoadErrorOf(failure, message));
        }
    };
    hooks.paid = [core, adUnitId, format](const AdService::Creative& creative) {
        if (auto pass = core->gate->Enter()) {
            core->owner.Banner.OnAdRevenuePaidEvent.Raise(adUnitId,
                                                          InfoOf(adUnitId, format, &creative));
        }
    };
    const std::uint64_t viewId = core->service.CreateView(spec, std::move(hooks));
    {
        std::lock_guard lock(core->mutex);
        // Recorded before the load starts, so a handler of the loaded event that calls ShowBanner
        // finds the view.
        core->views[adUnitId] = viewId;
    }
    core->service.LoadView(viewId);
}

namespace {

// Returns a copy of the id, so callers talk to the service without the lock. An unknown unit is no
// error: the call does nothing beyond a verbose line naming `operation`.
std::optional<std::uint64_t> ViewOf(MaxSim::Core& core, const std::string& adUnitId,
                                    const char* operation) {
    std::lock_guard lock(core.mutex);
    auto it = core.views.find(adUnitId);
    if (it == core.views.end()) {
        core.Verbose(std::string(operation) + " for '" + adUnitId + "', which has no banner view");
        return std::nullopt;
    }
    return it->second;
}

}  // namespace

void MaxSim::StartBannerAutoRefresh(const std::string& adUnitId) {
    if (auto id = ViewOf(*m_core, adUnitId, "StartBannerAutoRefresh"))
        m_core->service.StartViewRefresh(*id);
}

void MaxSim::SetBannerWidth(const std::string& adUnitId, float width) {
    // Written as a negation so that NaN is refused along with zero and negative widths.
    if (!(width > 0)) {
        Log::Warning("MAX: SetBannerWidth of '" + adUnitId + "' to " + std::to_string(width) +
                     " is ignored");
        return;
    }
    if (auto id = ViewOf(*m_core, adUnitId, "SetBannerWidth")) {
        // Rounds to the nearest whole number, halves away from zero: 320.5 becomes 321.
        m_core->service.SetViewWidth(*id, static_cast<int>(std::lround(width)));
    }
}

void MaxSim::ShowBanner(const std::string& adUnitId) {
    if (auto id = ViewOf(*m_core, adUnitId, "ShowBanner"))
        m_core->service.SetViewVisible(*id, true);
}

// Finds and erases under one lock instead of using ViewOf, so two simultaneous calls cannot both
// destroy the view. Afterwards CreateBanner can make a new view for the same unit; an unknown unit
// is ignored silently.
void MaxSim::DestroyBanner(const std::string& adUnitId) {
    std::optional<std::uint64_t> id;
    {
        std::lock_guard lock(m_core->mutex);
        auto it = m_core->views.find(adUnitId);
        if (it != m_core->views.end()) {
            id = it->second;
            m_core->views.erase(it);
        }
    }
    if (id) m_core->service.DestroyView(*id);
}

// The callbacks type picks the events and the format picks the unit map and the kind of request,
// so the two must name the same kind of ad in every call of these helpers.
void MaxSim::LoadInterstitial(const std::string& adUnitId) {
    LoadFullScreen<max::InterstitialCallbacks>(m_core, SimFormat::Interstitial, adUnitId);
}

bool MaxSim::IsInterstitialReady(const std::string& adUnitId) {
    return IsReady(m_core, SimFormat::Interstitial, adUnitId);
}

// The custom data is left unnamed because it is not used; the placement comes back in the events'
// ad info.
void MaxSim::ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                              const std::string&) {
    ShowFullScreen<max::InterstitialCallbacks>(m_core, SimFormat::Interstitial, adUnitId,
                                               placement);
}

void MaxSim::LoadRewardedAd(const std::string& adUnitId) {
    LoadFullScreen<max::RewardedCallbacks>(m_core, SimFormat::Rewarded, adUnitId);
}

bool MaxSim::IsRewardedAdReady(const std::string& adUnitId) {
    return IsReady(m_core, SimFormat::Rewarded, adUnitId);
}

// Takes the interstitial path plus the reward hook, whose event carries the fixed label and
// amount, 1 "coins". The custom data is ignored here too.
void MaxSim::ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                            const std::string&) {
    ShowFullScreen<max::RewardedCallbacks>(m_core, SimFormat::Rewarded, adUnitId, placement);
}

// Returns a copy made under the lock, so later configuration calls do not change what the caller
// holds.
MaxSim::Configuration MaxSim::GetConfiguration() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->config;
}

}  // namespace lh::sdk::sim
