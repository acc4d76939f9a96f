/*
 * Adapts the AdMob interface to AdService. A full-screen load is noted in the request list, sent
 * to the service and answered by a callback with either an ad object or an error; the ad's Show
 * then gives the service hooks that raise the ad's events. A banner view registers its hooks once,
 * at construction, and they serve its explicit loads and its refreshes alike. The simulator, its
 * ads and its views share one Core, so an ad or view held past the simulator's end still finds
 * valid state, while the gate that the destructor closes keeps it away from the service.
 */
#include "platform/sdk/sim/AdMobSim.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/Log.hpp"
#include "platform/sdk/sim/CallbackGate.hpp"

namespace lh::sdk::sim {

using admob::AdError;
using admob::AdPosition;
using admob::AdSize;

// Shared by the simulator, its ads and views and their pending callbacks, so it can outlive
// AdMobSim. The two references keep nothing alive: ads, views and callbacks must hold a pass of
// the gate before they use them.
struct AdMobSim::Core {
    Core(AdService& s, AdMobSim& o) : service(s), owner(o) {}

    AdService& service;
    AdMobSim& owner;  // reached only through a pass of the gate, so never after ~AdMobSim
    const std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();
    std::atomic<bool> iosPauseOnBackground{false};  // atomic: options may be set from any thread
    std::atomic<bool> childDirected{false};
    // Once true it stays true: another configuration after Initialize does not clear it.
    std::atomic<bool> configuredBeforeInitialize{false};
    // Set by the call to Initialize itself, whereas `initialized` waits for the posted completion.
    // A configuration set between the two therefore does not count as early.
    std::atomic<bool> initializeCalled{false};
    std::atomic<bool> eventsOnMainThread{false};
    std::atomic<bool> initialized{false};

    // Guards requests: loads may come from any thread.
    mutable std::mutex mutex;
    std::vector<Request> requests;

    // The gate is asked when the wrapped callback runs, not when it is wrapped, so a callback
    // already queued at the simulator's end is still stopped.
    std::function<void()> Guard(std::function<void()> callback) const {
        return CallbackGate::Guard(gate, std::move(callback));
    }

    // Takes the mutex itself, so the caller must not hold it. The app-open load is the one caller
    // that passes an orientation.
    void Record(SimFormat format, const std::string& adUnitId, const admob::AdRequest& request,
                std::optional<ScreenOrientation> orientation = std::nullopt) {
        std::lock_guard lock(mutex);
        requests.push_back({format, adUnitId, request.extras, orientation});
    }
};

namespace {

// Meant for a result without a creative, where `failure` gives the reason. The code starts as
// InternalError, so a value outside the four cases still yields a defined error.
AdError LoadErrorOf(const AdService::LoadResult& result) {
    admob::LoadErrorCode code = admob::LoadErrorCode::InternalError;
    switch (result.failure) {
        case AdService::LoadFailure::NoFill: code = admob::LoadErrorCode::NoFill; break;
        case AdService::LoadFailure::NetworkError: code = admob::LoadErrorCode::NetworkError; break;
        case AdService::LoadFailure::InternalError:
            code = admob::LoadErrorCode::InternalError;
            break;
        case AdService::LoadFailure::InvalidRequest:
            code = admob::LoadErrorCode::InvalidRequest;
            break;
    }
    AdError error;
    error.code = static_cast<int>(code);
    error.message = result.message;
    return error;
}

// Only Expired gets a code of its own, AdNotReady. AlreadyShowing and Failed both become
// InternalError and can be told apart only by the message.
AdError ShowErrorOf(AdService::ShowFailure failure, const std::string& message) {
    admob::ShowErrorCode code = admob::ShowErrorCode::InternalError;
    if (failure == AdService::ShowFailure::Expired) code = admob::ShowErrorCode::AdNotReady;
    AdError error;
    error.code = static_cast<int>(code);
    error.message = message;
    return error;
}

ViewAnchor AnchorOf(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return ViewAnchor::TopCenter;
        case AdPosition::Bottom: return ViewAnchor::BottomCenter;
        case AdPosition::TopLeft: return ViewAnchor::TopLeft;
        case AdPosition::TopRight: return ViewAnchor::TopRight;
        case AdPosition::BottomLeft: return ViewAnchor::BottomLeft;
        case AdPosition::BottomRight: return ViewAnchor::BottomRight;
        case AdPosition::Center: return ViewAnchor::Center;
    }
    // Reached only for a value that is none of the enumerators above, such as one cast from an
    // integer.
    return ViewAnchor::BottomCenter;
}

// The amount stays in micros, millionths of the currency unit: 2500 with USD is 0.0025 USD.
admob::AdValue ValueOf(const AdService::Creative& creative) {
    return admob::AdValue{creative.paidMicros, creative.currencyCode};
}

class BannerViewImpl;

// The view's events may be raised on a simulator thread while the kit destroys the view on
// the main thread; both meet here, and a raise only copies the handlers under the lock.
struct BannerLink {
    std::mutex mutex;  // guards view
    BannerViewImpl* view = nullptr;
};

// The service knows the view by its id and reaches it through hooks that hold the link, not the
// view. The kit may therefore delete the view while answers are still queued; those then find an
// empty link and raise nothing.
class BannerViewImpl final : public admob::BannerView {
public:
    BannerViewImpl(std::shared_ptr<AdMobSim::Core> core, std::string adUnitId, SimFormat format,
                   ViewAnchor anchor, int width, int height)
        : m_core(std::move(core)),
          m_link(std::make_shared<BannerLink>()),
          m_adUnitId(std::move(adUnitId)),
          m_format(format) {
        // Filled before the hooks are handed over, so an empty link can only mean a destroyed
        // view.
        m_link->view = this;
        AdService::ViewSpec spec;
        spec.network = SimNetwork::AdMob;
        spec.format = format;
        spec.adUnitId = m_adUnitId;
        spec.anchor = anchor;
        spec.width = width;
        spec.height = height;
        // The first filled load puts the banner on the screen without a call to Show.
        spec.visible = true;
        spec.refresh = AdService::RefreshMode::AfterFirstFill;
        auto link = m_link;
        AdService::ViewHooks hooks;
        // Each hook enters the gate first and keeps its pass while the handlers run. Core and link
        // are captured by value, because the service may still be running a copy of the hooks
        // after the view has gone.
        hooks.loaded = [core = m_core, link](const AdService::Creative&) {
            if (auto pass = core->gate->Enter()) Raise(link, &BannerView::OnBannerAdLoaded);
        };
        hooks.failed = [core = m_core, link](AdService::LoadFailure failure,
                                             const std::string& message) {
            if (auto pass = core->gate->Enter()) {
                // Packed as a result without a creative, so view loads and full-screen loads share
                // one mapping of failures to codes.
                AdService::LoadResult result{std::nullopt, failure, message};
                Raise(link, &BannerView::OnBannerAdLoadFailed, LoadErrorOf(result));
            }
        };
        hooks.paid = [core = m_core, link](const AdService::Creative& creative) {
            if (auto pass = core->gate->Enter())
                Raise(link, &BannerView::OnAdPaid, ValueOf(creative));
        };
        // If the gate is closed no view is created and m_viewId stays 0, which matches no view
        // because the service numbers its views from 1.
        if (auto pass = m_core->gate->Enter())
            m_viewId = m_core->service.CreateView(spec, std::move(hooks));
    }

    ~BannerViewImpl() override { Destroy(); }

    void LoadAd(const admob::AdRequest& request) override {
        if (m_destroyed) {
            Log::Warning("AdMob: LoadAd on a destroyed banner view of '" + m_adUnitId +
                         "' is ignored");
            return;
        }
        auto pass = m_core->gate->Enter();
        if (!pass) return;
        // Only explicit loads pass here; the refreshes that the service starts by itself are not
        // added to Requests.
        m_core->Record(m_format, m_adUnitId, request);
        m_core->service.LoadView(m_viewId);
    }

    // The view is created visible, so this matters after the service has hidden it, as the
    // lost-on-background fault does.
    void Show() override {
        if (m_destroyed) return;
        if (auto pass = m_core->gate->Enter()) m_core->service.SetViewVisible(m_viewId, true);
    }

    // The exchange makes a repeated call harmless, which the destructor relies on after an
    // explicit Destroy. The link is emptied first, so a hook that fires while the service removes
    // the view no longer finds it.
    void Destroy() override {
        if (m_destroyed.exchange(true)) return;
        {
            std::lock_guard lock(m_link->mutex);
            m_link->view = nullptr;
        }
        if (auto pass = m_core->gate->Enter()) m_core->service.DestroyView(m_viewId);
    }

private:
    // The handlers run after the lock is released, so one of them may call Destroy, which takes
    // the same mutex, without a deadlock.
    template <class... A, class... Args>
    static void Raise(const std::shared_ptr<BannerLink>& link, Event<A...> BannerView::*event,
                      Args&&... args) {
        std::vector<typename Event<A...>::Handler> handlers;
        {
            std::lock_guard lock(link->mutex);
            if (!link->view) return;
            handlers = (link->view->*event).Handlers();
        }
        for (const auto& handler : handlers) {
            // The arguments are passed as lvalues and not forwarded: a moved-from value would
            // reach the second handler empty.
            if (handler) handler(args...);
        }
    }

    std::shared_ptr<AdMobSim::Core> m_core;
    std::shared_ptr<BannerLink> m_link;
    std::string m_adUnitId;
    SimFormat m_format;
    std::uint64_t m_viewId = 0;
    std::atomic<bool> m_destroyed{false};  // atomic: Destroy may race the view's own calls
};

// What the three full-screen ads share: readiness, one show, events raised only while the ad
// lives and has not been destroyed.
template <class Base>
class FullScreenImpl : public Base, public std::enable_shared_from_this<FullScreenImpl<Base>> {
public:
    FullScreenImpl(std::shared_ptr<AdMobSim::Core> core, AdService::Creative creative)
        : m_core(std::move(core)), m_creative(std::move(creative)) {}

    // Also false once the simulator has ended, since the service may no longer be asked. Whether
    // another ad covers the screen is not checked, so a Show after a true answer can still fail.
    bool CanShowAd() const override {
        if (m_destroyed || m_shown) return false;
        auto pass = m_core->gate->Enter();
        return pass && m_core->service.IsUnexpired(m_creative);
    }

    // Only sets the mark. An ad on the screen is not closed, but its remaining events and its
    // reward are dropped by the checks in Present.
    void Destroy() override { m_destroyed = true; }

protected:
    // The shared body of the Show methods. The ad must be owned by a shared_ptr, as LoadFullScreen
    // creates it; otherwise weak_from_this gives an empty pointer and no event would ever be
    // raised.
    void Present(std::function<void(const admob::Reward&)> onReward) {
        auto pass = m_core->gate->Enter();
        if (!pass) return;
        if (m_destroyed) {
            Log::Warning("AdMob: Show on a destroyed ad of '" + m_creative.adUnitId +
                         "' is ignored");
            return;
        }
        using Self = FullScreenImpl<Base>;
        // Weak, so that queued hooks do not keep the ad alive. If the kit drops its last reference
        // during a show, the later events find no ad and are skipped.
        const std::weak_ptr<Self> weak = this->weak_from_this();
        auto core = m_core;
        // Runs `raise` on the ad while the simulator and the ad live and the ad is not destroyed.
        auto guarded = [core, weak](std::function<void(Self&)> raise) {
            return core->Guard([weak, raise = std::move(raise)] {
                if (auto self = weak.lock(); self && !self->m_destroyed) raise(*self);
            });
        };
        // Of several racing calls exactly one gets past this. The mark is set before the service
        // decides, so a show that the service refuses also uses up the ad, and the next Show
        // reports AdReused.
        if (m_shown.exchange(true)) {
            AdError error;
            error.code = static_cast<int>(admob::ShowErrorCode::AdReused);
            error.message = "The ad has already been shown";
            // Posted, so that the failure arrives after the event latency like other show events
            // and not inside the caller's Show.
            m_core->service.PostEvent(SimNetwork::AdMob,
                guarded([error](Self& ad) { ad.OnAdFullScreenContentFailed.Raise(error); }),
                "AdMob ad shown twice");
            return;
        }
        AdService::ShowHooks hooks;
        hooks.opened = guarded([](Self& ad) { ad.OnAdFullScreenContentOpened.Raise(); });
        hooks.impression = guarded([](Self& ad) { ad.OnAdImpressionRecorded.Raise(); });
        hooks.paid = guarded([value = ValueOf(m_creative)](Self& ad) { ad.OnAdPaid.Raise(value); });
        hooks.closed = guarded([](Self& ad) { ad.OnAdFullScreenContentClosed.Raise(); });
        // Without a callback the hook stays empty; the service then posts no reward and adds no
        // reward gap before the close.
        if (onReward) {
            hooks.reward = guarded([onReward](Self&) {
                onReward(admob::Reward{AdMobSim::kRewardType, AdMobSim::kRewardAmount});
            });
        }
        // Repeats the checks of `guarded` by hand, because this hook takes arguments and `guarded`
        // only makes callbacks without any.
        auto failed = [core, weak](AdService::ShowFailure failure, const std::string& message) {
            if (auto gatePass = core->gate->Enter()) {
                if (auto self = weak.lock(); self && !self->m_destroyed) {
                    self->OnAdFullScreenContentFailed.Raise(ShowErrorOf(failure, message));
                }
            }
        };
        hooks.failed = failed;
        m_core->service.Show(m_creative, std::move(hooks));
    }

private:
    std::shared_ptr<AdMobSim::Core> m_core;
    const AdService::Creative m_creative;
    std::atomic<bool> m_destroyed{false};  // atomic: read on simulator threads
    std::atomic<bool> m_shown{false};
};

class InterstitialImpl final : public FullScreenImpl<admob::InterstitialAd> {
public:
    using FullScreenImpl::FullScreenImpl;
    void Show() override { Present(nullptr); }
};

class RewardedImpl final : public FullScreenImpl<admob::RewardedAd> {
public:
    using FullScreenImpl::FullScreenImpl;
    void Show(std::function<void(const admob::Reward&)> onUserEarnedReward) override {
        Present(std::move(onUserEarnedReward));
    }
};

class AppOpenImpl final : public FullScreenImpl<admob::AppOpenAd> {
public:
    using FullScreenImpl::FullScreenImpl;
    void Show() override { Present(nullptr); }
};

template <class Impl, class Ad>
void LoadFullScreen(const std::shared_ptr<AdMobSim::Core>& core, SimFormat format,
                    const std::string& adUnitId, admob::LoadCallback<Ad> onLoaded) {
    // The callback gets either an ad or an error, never both. It is not called at all if the
    // service draws a load that never answers or if the gate has closed by the time of the answer.
    core->service.Load(SimNetwork::AdMob, format, adUnitId,
                       [core, onLoaded = std::move(onLoaded)](const AdService::LoadResult& result) {
                           auto pass = core->gate->Enter();
                           if (!pass || !onLoaded) return;
                           if (result.creative) {
                               onLoaded(std::make_shared<Impl>(core, *result.creative),
                                        std::nullopt);
                           } else {
                               onLoaded(nullptr, LoadErrorOf(result));
                           }
                       });
}

}  // namespace

AdMobSim::AdMobSim(AdService& service) : m_core(std::make_shared<Core>(service, *this)) {}

// Closes the gate but does not free Core while ads, views or queued callbacks still hold it.
AdMobSim::~AdMobSim() { m_core->gate->Close(); }

void AdMobSim::SetIosAppPauseOnBackground(bool pause) { m_core->iosPauseOnBackground = pause; }

void AdMobSim::SetRaiseAdEventsOnMainThread(bool onMainThread) {
    m_core->eventsOnMainThread = onMainThread;
    if (onMainThread) {
        Log::Warning(
            "AdMob simulator: events are raised on simulator threads; the main-thread option "
            "is not honoured");
    }
}

void AdMobSim::SetRequestConfiguration(bool tagForChildDirectedTreatment) {
    m_core->childDirected = tagForChildDirectedTreatment;
    if (!m_core->initializeCalled) m_core->configuredBeforeInitialize = true;
}

bool AdMobSim::ChildDirected() const { return m_core->childDirected; }

bool AdMobSim::ConfiguredBeforeInitialize() const { return m_core->configuredBeforeInitialize; }

void AdMobSim::Initialize(std::function<void(const admob::InitializationStatus&)> onComplete) {
    m_core->initializeCalled = true;
    auto core = m_core;
    m_core->service.Post(SimNetwork::AdMob,
        m_core->service.Settings().admob.initLatency,
        core->Guard([core, onComplete = std::move(onComplete)] {
            // Set before the callback runs, so IsInitialized is already true inside onComplete.
            core->initialized = true;
            admob::InitializationStatus status;
            status.adapters["com.google.android.gms.ads.MobileAds"] = {true, "Ready"};
            if (onComplete) onComplete(status);
        }),
        "AdMob initialization complete");
}

AdSize AdMobSim::AnchoredAdaptiveBannerSize(int width) {
    // Google's anchored adaptive banners: about 50 dp high for 320 dp of width, never below
    // 50 dp, never above 90 dp nor 15% of the screen height.
    const auto [screenWidth, screenHeight] = m_core->service.ScreenSize();
    // A width of zero or less is treated like kFullWidth and takes the whole screen.
    const int w = width == AdSize::kFullWidth || width <= 0 ? screenWidth : width;
    // A screen 800 high gives 120, cut to 90; one 400 high gives 60. The lower bound of 50 also
    // keeps the cap from dropping below the minimum of the next clamp, which std::clamp does not
    // allow.
    const int cap = std::clamp(static_cast<int>(std::lround(screenHeight * 0.15)), 50, 90);
    // On a screen 800 high, a width of 320 gives 50, 480 gives 75, and 720 gives 113, cut to 90.
    const int h = std::clamp(static_cast<int>(std::lround(w * 50.0 / 320.0)), 50, cap);
    return AdSize{w, h, AdSize::Type::AnchoredAdaptive};
}

std::unique_ptr<admob::BannerView> AdMobSim::CreateBannerView(const std::string& adUnitId,
                                                              AdSize size, AdPosition position) {
    const SimFormat format =
        size == AdSize::MediumRectangle() ? SimFormat::Mrec : SimFormat::Banner;
    // The marker is resolved once, here, so a later change of the screen size does not alter the
    // width of an existing view.
    const int width =
        size.width == AdSize::kFullWidth ? m_core->service.ScreenSize().first : size.width;
    return std::make_unique<BannerViewImpl>(m_core, adUnitId, format, AnchorOf(position), width,
                                            size.height);
}

void AdMobSim::LoadInterstitial(const std::string& adUnitId, const admob::AdRequest& request,
                                admob::LoadCallback<admob::InterstitialAd> onLoaded) {
    // Recorded before the service is asked, so the request is listed even if it never gets an
    // answer.
    m_core->Record(SimFormat::Interstitial, adUnitId, request);
    LoadFullScreen<InterstitialImpl>(m_core, SimFormat::Interstitial, adUnitId,
                                     std::move(onLoaded));
}

void AdMobSim::LoadRewarded(const std::string& adUnitId, const admob::AdRequest& request,
                            admob::LoadCallback<admob::RewardedAd> onLoaded) {
    m_core->Record(SimFormat::Rewarded, adUnitId, request);
    LoadFullScreen<RewardedImpl>(m_core, SimFormat::Rewarded, adUnitId, std::move(onLoaded));
}

void AdMobSim::LoadAppOpen(const std::string& adUnitId, ScreenOrientation orientation,
                           const admob::AdRequest& request,
                           admob::LoadCallback<admob::AppOpenAd> onLoaded) {
    // The orientation goes into the record only; the service is not told of it.
    m_core->Record(SimFormat::AppOpen, adUnitId, request, orientation);
    LoadFullScreen<AppOpenImpl>(m_core, SimFormat::AppOpen, adUnitId, std::move(onLoaded));
}

void AdMobSim::NotifyAppState(admob::AppState state) {
    // Comes before the event is posted, so the background faults have already taken effect when
    // the AppStateChanged handlers run.
    m_core->service.SetAppInForeground(state == admob::AppState::Foreground);
    auto core = m_core;
    m_core->service.PostEvent(SimNetwork::AdMob,
        core->Guard([core, state] { core->owner.AppStateChanged.Raise(state); }),
        state == admob::AppState::Foreground ? "AdMob app state: foreground"
                                             : "AdMob app state: background");
}

// Returns a copy made under the lock, so the caller can walk it while other threads add requests.
std::vector<AdMobSim::Request> AdMobSim::Requests() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->requests;
}

bool AdMobSim::IosAppPauseOnBackground() const { return m_core->iosPauseOnBackground; }

bool AdMobSim::RaiseAdEventsOnMainThread() const { return m_core->eventsOnMainThread; }

bool AdMobSim::IsInitialized() const { return m_core->initialized; }

}  // namespace lh::sdk::sim
