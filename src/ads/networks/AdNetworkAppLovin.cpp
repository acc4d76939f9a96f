/*
 * Drives MAX from start-up to revenue reports: Initialize passes the settings and starts the SDK,
 * and its completion copies the unit ids and begins the full-screen loads. SDK handlers write to
 * the journal at once and post any further work to the main thread, where flags, counters and show
 * records are changed. Full-screen ads go round in a circle of load, show, hidden and load again,
 * with a growing delay after failed loads. Banner and MREC views are instead made on demand when
 * HasBanner or HasMrecBanner is asked, and hiding one destroys it. A subscription token of 0 means
 * "not subscribed", which keeps repeated set-up from adding handlers twice.
 */
#include "ads/networks/AdNetworkAppLovin.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "ads/AdConstants.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/networks/AdFormat.hpp"
#include "ads/networks/AdNetwork.hpp"
#include "ads/networks/AdsManagerHooks.hpp"
#include "ads/networks/AdsNetworksTypes.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "ads/networks/BannerWidth.hpp"
#include "ads/networks/MaxBannerPosition.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Object.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/Max.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {

// Register binds the request methods under these names and the load-failed handlers pass the same
// names to Invoke, so both sides must go on sharing the constants.
constexpr const char* kRequestInterstitial = "RequestInterstitial";
constexpr const char* kRequestRewardedAd = "RequestRewardedAd";
constexpr int kMaxRetryExponent = 6;        // the delay stops doubling at 64 s
constexpr float kHalfBannerWidth = 320.0f;  // dp, landscape half-width banners
constexpr const char* kLogPrefix = "AdNetworkAppLovin: ";

using Self = Ref<AdNetworkAppLovin>;

// Runs `work` on the adapter on the main thread, unless the adapter is gone by then. Called on
// SDK threads: it only copies and queues.
template <class Work>
void Post(const Self& self, Work work) {
    // The handle is captured by value and resolved only when the work runs. The lambda is mutable
    // because a captured `work` would otherwise be const and could not be called if its call
    // operator is not.
    ThreadDispatcher::Enqueue([self, work = std::move(work)]() mutable {
        if (AdNetworkAppLovin* adapter = self.Get()) work(*adapter);
    });
}

bool IsLandscape(ScreenOrientation orientation) {
    return orientation == ScreenOrientation::LandscapeLeft ||
           orientation == ScreenOrientation::LandscapeRight;
}

// Returns null after logging, so callers still have to test the result. Code that can do without
// the manager asks AdsManagerHooks::Current() directly and stays silent.
AdsManagerHooks* Manager(const char* purpose) {
    AdsManagerHooks* hooks = AdsManagerHooks::Current();
    if (!hooks) Log::Error(std::string(kLogPrefix) + "no ads manager to " + purpose);
    return hooks;
}

// Calling an empty std::function throws, so a hook that was never set is skipped.
void RunHook(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace

// A null `error` means the load succeeded. It takes the journal and not the adapter, because it
// runs on SDK threads where the adapter's fields must not be touched.
void AdNetworkAppLovin::NoteLoad(AdUnitJournal& journal, AdFormat format,
                                 const sdk::max::ErrorInfo* error) {
    if (!error) {
        journal.Record(AdNetwork::Applovin, format, AdUnitEvent::Loaded);
        return;
    }
    // Having no ad to serve is kept apart from real load errors in the journal; the SDK's message
    // is stored in both cases.
    const bool noFill = error->code == sdk::max::ErrorCode::NoFill;
    journal.Record(AdNetwork::Applovin, format,
                   noFill ? AdUnitEvent::NoFill : AdUnitEvent::LoadError, error->message);
}

void AdNetworkAppLovin::NotePaid(AdUnitJournal& journal, AdFormat format,
                                 const sdk::max::AdInfo& adInfo) {
    // The text is rounded to six decimals by std::to_string, so 0.0125 from a network "N" reads
    // "0.012500 USD N"; the revenue is also passed as a number, unrounded. A missing network name
    // leaves the end of the text blank.
    journal.Record(AdNetwork::Applovin, format, AdUnitEvent::Paid,
                   std::to_string(adInfo.revenue) + " USD " + adInfo.networkName.value_or(""),
                   adInfo.revenue, "USD");
}

void AdNetworkAppLovin::Register(TypeRegistry& registry) {
    RegisterAdsNetworksTypes(registry);
    registry.Register<AdNetworkAppLovin>("AdNetworkAppLovin")
        .Base<AdNetworkBase>()
        .Method(kRequestInterstitial, &AdNetworkAppLovin::RequestInterstitial)
        .Method(kRequestRewardedAd, &AdNetworkAppLovin::RequestRewardedAd);
}

// Looked up afresh on each call and possibly null, so callers test it every time. The stored
// m_subscribedSdk serves only for comparison with this result.
sdk::Max* AdNetworkAppLovin::Sdk() const { return engine().Service<sdk::SdkServices>().max; }

void AdNetworkAppLovin::Awake() {
    // The retry's delayed calls find the request methods by name, also when the adapter was
    // added in code rather than loaded from a scene.
    Register(engine().Registry());
}

// --- start-up ------------------------------------------------------------------------------

void AdNetworkAppLovin::Initialize() {
    AdsManagerHooks* hooks = Manager("read the MAX key and flags from; MAX is not started");
    sdk::Max* max = Sdk();
    // Both early returns come before m_started is set, so a call made without a manager or an SDK
    // does not use up the one start of the run.
    if (!hooks) return;
    if (!max) {
        Log::Warning(std::string(kLogPrefix) + "the MAX SDK is unavailable; MAX is not started");
        return;
    }

    // Once per run: the start-up routine and the splash both ask.
    if (m_started) {
        Log::Debug(std::string(kLogPrefix) + "MAX is started already");
        return;
    }
    m_started = true;
    // Takes effect only when an advertising id is available; without one MAX starts with no test
    // device set.
    if (hooks->GetTestAds()) {
        if (auto id = hooks->AdvertisingID()) max->SetTestDeviceAdvertisingIdentifiers({*id});
    }
    // A second start (each run of the start-up routine starts MAX again) keeps one handler, so
    // the completion work runs once per initialized event.
    if (m_initializedToken == 0) {
        // Remembered so that later unsubscribing can tell whether the current SDK is still the one
        // that issued the tokens.
        m_subscribedSdk = max;
        m_initializedToken =
            max->OnSdkInitializedEvent.Subscribe([self = Self(this)](const auto& configuration) {
                // Copied out here because `configuration` is a reference into the event and may be
                // gone by the time the queued work runs.
                const bool succeeded = configuration.isSuccessfullyInitialized;
                Post(self, [succeeded](AdNetworkAppLovin& a) { a.OnSdkInitialized(succeeded); });
            });
    }
    if (AdConstants::IsDebugBuild()) max->SetVerboseLogging(true);
    // The age flag, the consent and the key all go in before InitializeSdk, so that start-up
    // already runs under them.
    max->SetIsAgeRestrictedUser(hooks->GetIsForFamily());
    max->SetHasUserConsent(ConsentManager::isPersonalized());
    max->SetSdkKey(hooks->GetMaxSDKKey());
    max->InitializeSdk();
    m_journal->NetworkAsked(AdNetwork::Applovin);
}

// Passes a changed consent on to the SDK in use. Without an SDK nothing is lost, since Initialize
// reads the same value again.
void AdNetworkAppLovin::UpdateConsent() {
    if (sdk::Max* max = Sdk()) max->SetHasUserConsent(ConsentManager::isPersonalized());
}

void AdNetworkAppLovin::OnSdkInitialized(bool succeeded) {
    // The flow goes on either way: loads then fail and are retried like any other failure.
    if (!succeeded) Log::Warning(std::string(kLogPrefix) + "MAX reported a failed start-up");
    // Until this is set, HasInterstitial, HasRewarded, HasBanner and HasMrecBanner answer false
    // without requesting anything, and DestroyView returns at once.
    isInitialized = true;
    m_journal->NetworkDone(AdNetwork::Applovin, succeeded);
    // Must come before the set-up calls below: they load by InterstitialID and RewardedID straight
    // away, and banner handlers copy their unit id when they subscribe.
    AssignIDs();
    InitializeRewardedAds();
    // Rewarded ads are set up whatever the player bought; only the interstitial set-up depends on
    // ads not having been removed.
    if (!AdConstants::AdsRemoved()) InitializeInterstitialAds();
    if (sdk::GameAnalytics* analytics = engine().Service<sdk::SdkServices>().gameAnalytics)
        analytics->SubscribeMaxImpressions();
    // Told last, so that a listener which reacts by asking for a banner finds the ids assigned and
    // isInitialized set.
    if (AdsManagerHooks* hooks = AdsManagerHooks::Current()) hooks->OnNetworkStarted();
    RunHook(AdsManagerHooks::OnApplovinInitSuccess());
}

// Without a manager the ids keep the values they had.
void AdNetworkAppLovin::AssignIDs() {
    AdsManagerHooks* hooks = Manager("read the MAX ad unit ids from");
    if (!hooks) return;
    InterstitialID = hooks->GetMaxInterstitial();
    RewardedID = hooks->GetMaxRewarded();
    BannerID = hooks->GetMaxBanner();
    MrecID = hooks->GetMaxMRec();
}

void AdNetworkAppLovin::OnDisable() {
    // While start-up is still pending the subscription stays, so disabling the adapter early does
    // not lose the completion. Once started, only the initialized event is dropped here; ad events
    // stay subscribed until OnDestroy.
    if (!isInitialized || m_initializedToken == 0) return;
    if (sdk::Max* max = SubscribedSdk()) max->OnSdkInitializedEvent.Unsubscribe(m_initializedToken);
    m_initializedToken = 0;
}

void AdNetworkAppLovin::OnDestroy() {
    // Null when the SDK was replaced or is gone; then no Unsubscribe is made and the tokens are
    // only reset. Otherwise events never subscribed, such as the interstitial ones after ads were
    // removed, are passed with a token of 0.
    sdk::Max* max = SubscribedSdk();
    if (max) {
        max->OnSdkInitializedEvent.Unsubscribe(m_initializedToken);
        UnsubscribeBannerEvents(max->Banner, m_bannerEvents);
        UnsubscribeBannerEvents(max->Banner, m_mrecEvents);
        max->Interstitial.OnAdHiddenEvent.Unsubscribe(m_interHidden);
        max->Interstitial.OnAdLoadFailedEvent.Unsubscribe(m_interFailed);
        max->Interstitial.OnAdRevenuePaidEvent.Unsubscribe(m_interPaid);
        max->Rewarded.OnAdHiddenEvent.Unsubscribe(m_rewardHidden);
        max->Rewarded.OnAdLoadFailedEvent.Unsubscribe(m_rewardFailed);
        max->Rewarded.OnAdRevenuePaidEvent.Unsubscribe(m_rewardPaid);
        max->Rewarded.OnAdReceivedRewardEvent.Unsubscribe(m_rewardReceived);
        max->Interstitial.OnAdLoadedEvent.Unsubscribe(m_interLoaded);
        max->Interstitial.OnAdDisplayedEvent.Unsubscribe(m_interDisplayed);
        max->Interstitial.OnAdDisplayFailedEvent.Unsubscribe(m_interDisplayFailed);
        max->Rewarded.OnAdLoadedEvent.Unsubscribe(m_rewardLoaded);
        max->Rewarded.OnAdDisplayedEvent.Unsubscribe(m_rewardDisplayed);
        max->Rewarded.OnAdDisplayFailedEvent.Unsubscribe(m_rewardDisplayFailed);
    }
    // Zeroed in either case, because the set-up methods take a nonzero token as proof of a live
    // subscription.
    m_initializedToken = m_interHidden = m_interFailed = m_interPaid = 0;
    m_rewardHidden = m_rewardFailed = m_rewardPaid = m_rewardReceived = 0;
    m_interLoaded = m_interDisplayed = m_interDisplayFailed = 0;
    m_rewardLoaded = m_rewardDisplayed = m_rewardDisplayFailed = 0;
    m_subscribedSdk = nullptr;
}

sdk::Max* AdNetworkAppLovin::SubscribedSdk() const {
    // Whoever owns the SDK clears its pointer before destroying it; a subscription made on an
    // SDK that is no longer the current one is left alone.
    sdk::Max* max = Sdk();
    return max && max == m_subscribedSdk ? max : nullptr;
}

// --- banner-type views -----------------------------------------------------------------------

AdNetworkAppLovin::Subscription AdNetworkAppLovin::SubscribeBannerEvents(sdk::Max& max, bool mrec) {
    m_subscribedSdk = &max;
    const Self self(this);
    // Every view's events reach both views' handlers; the journal hears those of its own unit.
    const AdFormat format = mrec ? AdFormat::MREC : AdFormat::Banner;
    // A copy, because the handlers run on SDK threads and must not read BannerID or MrecID there.
    // The handlers therefore keep comparing with the id that was valid at this moment.
    const std::string own = mrec ? MrecID : BannerID;
    // The handlers share ownership of the journal, so an event that arrives after the adapter is
    // gone can still be recorded.
    const std::shared_ptr<AdUnitJournal> journal = m_journal;
    Subscription s;
    s.failed = max.Banner.OnAdLoadFailedEvent.Subscribe(
        [self, mrec, journal, format, own](const std::string& adUnitId,
                                           const sdk::max::ErrorInfo& error) {
            if (adUnitId == own) NoteLoad(*journal, format, &error);
            // Posted for other units too: the main-thread handler filters by unit, as it must
            // check there anyway whether the view still exists.
            Post(self, [mrec, adUnitId](AdNetworkAppLovin& a) {
                mrec ? a.MrecBanner_OnAdLoadFailedEvent(adUnitId)
                     : a.Banner_OnAdLoadFailedEvent(adUnitId);
            });
        });
    s.loaded = max.Banner.OnAdLoadedEvent.Subscribe(
        [self, mrec, journal, format, own](const std::string& adUnitId, const sdk::max::AdInfo&) {
            if (adUnitId == own) NoteLoad(*journal, format, nullptr);
            Post(self, [mrec, adUnitId](AdNetworkAppLovin& a) {
                mrec ? a.MrecBanner_OnAdLoadedEvent(adUnitId) : a.Banner_OnAdLoadedEvent(adUnitId);
            });
        });
    s.paid = max.Banner.OnAdRevenuePaidEvent.Subscribe(
        [self, mrec, journal, format, own](const std::string& adUnitId,
                                           const sdk::max::AdInfo& adInfo) {
            if (adUnitId == own) NotePaid(*journal, format, adInfo);
            // The whole ad info is copied into the action, since the revenue report needs it after
            // the event's reference has expired.
            Post(self, [mrec, adUnitId, adInfo](AdNetworkAppLovin& a) {
                mrec ? a.MrecOnBannerAdRevenuePaidEvent(adUnitId, adInfo)
                     : a.OnBannerAdRevenuePaidEvent(adUnitId, adInfo);
            });
        });
    return s;
}

void AdNetworkAppLovin::UnsubscribeBannerEvents(sdk::max::BannerCallbacks& events,
                                                Subscription& subscription) {
    events.OnAdLoadFailedEvent.Unsubscribe(subscription.failed);
    events.OnAdLoadedEvent.Unsubscribe(subscription.loaded);
    events.OnAdRevenuePaidEvent.Unsubscribe(subscription.paid);
    // Clearing the tokens keeps OnDestroy from giving up the same subscription again after
    // DestroyView has done so.
    subscription = {};
}

// One path for both views, chosen by `mrec`. An existing view is left alone, and a return for want
// of a manager or an SDK leaves the created flag false, so the next HasBanner or HasMrecBanner
// tries again.
void AdNetworkAppLovin::CreateView(bool mrec) {
    bool& created = mrec ? MrecCreated : BannerCreated;
    if (created) return;
    AdsManagerHooks* hooks = Manager(mrec ? "read the MREC layout from; no MAX MREC"
                                          : "read the banner layout from; no MAX banner");
    sdk::Max* max = Sdk();
    if (!hooks) return;
    if (!max) {
        Log::Warning(std::string(kLogPrefix) + "the MAX SDK is unavailable; no view is created");
        return;
    }
    const std::string& unit = mrec ? MrecID : BannerID;
    // The MREC always sits at the bottom centre; only the banner follows the manager's position
    // setting.
    const MaxBannerPosition position =
        mrec ? MaxBannerPosition::BottomCenter : ToMaxBannerPosition(hooks->GetBannerPos());

    // Listening before the view exists, so that its first answer cannot slip past.
    (mrec ? m_mrecEvents : m_bannerEvents) = SubscribeBannerEvents(*max, mrec);
    // The cast carries over the bare number, so MaxBannerPosition and the SDK's BannerPosition
    // must give the same place the same value.
    max->CreateBanner(unit, static_cast<sdk::max::BannerPosition>(position));
    max->StartBannerAutoRefresh(unit);
    m_journal->Record(AdNetwork::Applovin, mrec ? AdFormat::MREC : AdFormat::Banner,
                      AdUnitEvent::LoadAsked);
    // The load handlers drop answers while this flag is false. Answers wait in the main-thread
    // queue, so even one raised during CreateBanner is handled after this line.
    created = true;
    // Decided once, when the view is made: with BannerWidth::Half a view created in landscape gets
    // 320 dp, while one created in portrait keeps the SDK's own width. It applies to the MREC's
    // unit as well.
    if (IsLandscape(engine().device().GetScreenOrientation()) &&
        hooks->GetBannerSize() == BannerWidth::Half)
        max->SetBannerWidth(unit, kHalfBannerWidth);
}

void AdNetworkAppLovin::DestroyView(bool mrec) {
    if (!isInitialized) return;
    (mrec ? MrecLoaded : BannerLoaded) = false;
    bool& created = mrec ? MrecCreated : BannerCreated;
    if (!created) return;
    // From here on, load answers still waiting in the queue are ignored by the handlers and cannot
    // mark the destroyed view as loaded.
    created = false;
    Subscription& events = mrec ? m_mrecEvents : m_bannerEvents;
    if (sdk::Max* max = SubscribedSdk()) {
        UnsubscribeBannerEvents(max->Banner, events);
        max->DestroyBanner(mrec ? MrecID : BannerID);
        m_journal->Record(AdNetwork::Applovin, mrec ? AdFormat::MREC : AdFormat::Banner,
                          AdUnitEvent::Destroyed);
    } else {
        // The subscriptions belong to an SDK that is no longer the current one, so the tokens are
        // forgotten without a call.
        events = {};
    }
}

void AdNetworkAppLovin::InitializeBannerAds() { CreateView(false); }

// Asking is what creates the view. The first call after start-up answers false and begins a load,
// later calls answer true once the loaded event was handled, and after HideBanner the next call
// answers false and starts over.
bool AdNetworkAppLovin::HasBanner() {
    if (BannerCreated) return BannerLoaded;
    if (isInitialized) InitializeBannerAds();
    return false;
}

// Does not check that a view exists or has loaded; HasBanner gives that answer and should be asked
// first.
void AdNetworkAppLovin::ShowBanner() {
    if (sdk::Max* max = Sdk()) max->ShowBanner(BannerID);
}

// Hiding gives the view up instead of keeping it, so showing a banner again takes a new view and a
// new load.
void AdNetworkAppLovin::HideBanner() { DestroyBanner(); }

void AdNetworkAppLovin::DestroyBanner() { DestroyView(false); }

void AdNetworkAppLovin::InitializeMrecAds() { CreateView(true); }

// Works as HasBanner does, on the MREC's own flags and unit, so either view can exist without the
// other.
bool AdNetworkAppLovin::HasMrecBanner() {
    if (MrecCreated) return MrecLoaded;
    if (isInitialized) InitializeMrecAds();
    return false;
}

void AdNetworkAppLovin::ShowMrecBanner() {
    if (sdk::Max* max = Sdk()) max->ShowBanner(MrecID);
}

void AdNetworkAppLovin::HideMrecBanner() { DestroyMrec(); }

void AdNetworkAppLovin::DestroyMrec() { DestroyView(true); }

// MAX raises one set of banner events for every banner-type view, naming the ad unit; each
// handler acts only on its own view's events, and load answers of a view that has been
// destroyed since are stale.

void AdNetworkAppLovin::Banner_OnAdLoadedEvent(const std::string& adUnitId) {
    if (!BannerCreated || adUnitId != BannerID) return;
    // Set before the hook runs, so that a listener which asks HasBanner from inside it gets true.
    BannerLoaded = true;
    if (AdsManagerHooks* hooks = AdsManagerHooks::Current()) RunHook(hooks->OnMaxBannerLoaded());
}

void AdNetworkAppLovin::Banner_OnAdLoadFailedEvent(const std::string& adUnitId) {
    if (!BannerCreated || adUnitId != BannerID) return;
    // No retry is scheduled here, unlike for full-screen ads: the view stays with auto-refresh on,
    // and a later loaded event sets the flag again.
    BannerLoaded = false;
    if (AdsManagerHooks* hooks = AdsManagerHooks::Current()) RunHook(hooks->OnMaxBannerFailed());
}

void AdNetworkAppLovin::OnBannerAdRevenuePaidEvent(const std::string& adUnitId,
                                                   const sdk::max::AdInfo& adInfo) {
    // There is deliberately no check of BannerCreated as in the load handlers: money earned by a
    // view destroyed in the meantime still has to be reported.
    if (adUnitId != BannerID) return;
    AnalyticsManager::ReportRevenue_Applovin(&adInfo, AdFormat::Banner);
}

void AdNetworkAppLovin::MrecBanner_OnAdLoadedEvent(const std::string& adUnitId) {
    if (!MrecCreated || adUnitId != MrecID) return;
    MrecLoaded = true;
    if (AdsManagerHooks* hooks = AdsManagerHooks::Current()) RunHook(hooks->OnMaxMrecLoaded());
}

void AdNetworkAppLovin::MrecBanner_OnAdLoadFailedEvent(const std::string& adUnitId) {
    if (!MrecCreated || adUnitId != MrecID) return;
    MrecLoaded = false;
    if (AdsManagerHooks* hooks = AdsManagerHooks::Current()) RunHook(hooks->OnMaxMrecFailed());
}

void AdNetworkAppLovin::MrecOnBannerAdRevenuePaidEvent(const std::string& adUnitId,
                                                       const sdk::max::AdInfo& adInfo) {
    if (adUnitId != MrecID) return;
    // The medium rectangle is a banner-type view; its revenue is reported as a banner's.
    AnalyticsManager::ReportRevenue_Applovin(&adInfo, AdFormat::Banner);
}

// --- interstitials and rewarded ads --------------------------------------------------------

void AdNetworkAppLovin::InitializeInterstitialAds() {
    sdk::Max* max = Sdk();
    // The six interstitial tokens are set together, so m_interHidden stands for the whole group. A
    // second call adds no handlers and goes straight to the load below.
    if (max && m_interHidden == 0) {
        m_subscribedSdk = max;
        const Self self(this);
        const std::shared_ptr<AdUnitJournal> journal = m_journal;
        constexpr AdFormat kFormat = AdFormat::Interstitial;
        // The unit id is ignored in these handlers; each interstitial event MAX raises is taken as
        // belonging to this adapter.
        m_interHidden = max->Interstitial.OnAdHiddenEvent.Subscribe(
            [self, journal](const std::string&, const sdk::max::AdInfo&) {
                journal->Record(AdNetwork::Applovin, kFormat, AdUnitEvent::Closed);
                Post(self, [](AdNetworkAppLovin& a) { a.Interstitial_OnAdHiddenEvent(); });
            });
        m_interFailed = max->Interstitial.OnAdLoadFailedEvent.Subscribe(
            [self, journal](const std::string&, const sdk::max::ErrorInfo& error) {
                NoteLoad(*journal, kFormat, &error);
                Post(self, [](AdNetworkAppLovin& a) { a.Interstitial_OnAdLoadFailedEvent(); });
            });
        // Goes to the journal only. No ready flag is kept, because HasInterstitial asks the SDK
        // itself.
        m_interLoaded = max->Interstitial.OnAdLoadedEvent.Subscribe(
            [journal](const std::string&, const sdk::max::AdInfo&) {
                NoteLoad(*journal, kFormat, nullptr);
            });
        m_interDisplayed = max->Interstitial.OnAdDisplayedEvent.Subscribe(
            [journal](const std::string&, const sdk::max::AdInfo&) {
                journal->Record(AdNetwork::Applovin, kFormat, AdUnitEvent::Opened);
            });
        m_interDisplayFailed = max->Interstitial.OnAdDisplayFailedEvent.Subscribe(
            [journal](const std::string&, const sdk::max::ErrorInfo& error,
                      const sdk::max::AdInfo&) {
                journal->Record(AdNetwork::Applovin, kFormat, AdUnitEvent::ShowFailed,
                                error.message);
            });
        m_interPaid = max->Interstitial.OnAdRevenuePaidEvent.Subscribe(
            [self, journal](const std::string&, const sdk::max::AdInfo& adInfo) {
                NotePaid(*journal, kFormat, adInfo);
                Post(self, [adInfo](AdNetworkAppLovin& a) {
                    a.Interstitial_OnAdRevenuePaidEvent(adInfo);
                });
            });
    }
    // Outside the condition, so a repeated set-up still asks for an ad when the handlers are
    // already in place.
    RequestInterstitial();
}

void AdNetworkAppLovin::InitializeRewardedAds() {
    sdk::Max* max = Sdk();
    // Guards the group of seven rewarded tokens in the same way, the seventh being the
    // earned-reward event that interstitials do not have.
    if (max && m_rewardHidden == 0) {
        m_subscribedSdk = max;
        const Self self(this);
        const std::shared_ptr<AdUnitJournal> journal = m_journal;
        constexpr AdFormat kFormat = AdFormat::Rewarded;
        m_rewardHidden = max->Rewarded.OnAdHiddenEvent.Subscribe(
            [self, journal](const std::string&, const sdk::max::AdInfo&) {
                journal->Record(AdNetwork::Applovin, kFormat, AdUnitEvent::Closed);
                Post(self, [](AdNetworkAppLovin& a) { a.Rewarded_OnAdHiddenEvent(); });
            });
        m_rewardFailed = max->Rewarded.OnAdLoadFailedEvent.Subscribe(
            [self, journal](const std::string&, const sdk::max::ErrorInfo& error) {
                NoteLoad(*journal, kFormat, &error);
                Post(self, [](AdNetworkAppLovin& a) { a.Rewarded_OnAdLoadFailedEvent(); });
            });
        m_rewardLoaded = max->Rewarded.OnAdLoadedEvent.Subscribe(
            [journal](const std::string&, const sdk::max::AdInfo&) {
                NoteLoad(*journal, kFormat, nullptr);
            });
        m_rewardDisplayed = max->Rewarded.OnAdDisplayedEvent.Subscribe(
            [journal](const std::string&, const sdk::max::AdInfo&) {
                journal->Record(AdNetwork::Applovin, kFormat, AdUnitEvent::Opened);
            });
        m_rewardDisplayFailed = max->Rewarded.OnAdDisplayFailedEvent.Subscribe(
            [journal](const std::string&, const sdk::max::ErrorInfo& error,
                      const sdk::max::AdInfo&) {
                journal->Record(AdNetwork::Applovin, kFormat, AdUnitEvent::ShowFailed,
                                error.message);
            });
        m_rewardPaid = max->Rewarded.OnAdRevenuePaidEvent.Subscribe(
            [self, journal](const std::string&, const sdk::max::AdInfo& adInfo) {
                NotePaid(*journal, kFormat, adInfo);
                Post(self,
                     [adInfo](AdNetworkAppLovin& a) { a.Rewarded_OnAdRevenuePaidEvent(adInfo); });
            });
        // The SDK's Reward is not read: the adapter passes on only that a reward was earned, and
        // the manager's InvokeReward does the rest.
        m_rewardReceived = max->Rewarded.OnAdReceivedRewardEvent.Subscribe(
            [self, journal](const std::string&, const sdk::max::Reward&, const sdk::max::AdInfo&) {
                journal->Record(AdNetwork::Applovin, kFormat, AdUnitEvent::Reward);
                Post(self, [](AdNetworkAppLovin& a) { a.Rewarded_OnAdReceivedRewardEvent(); });
            });
    }
    RequestRewardedAd();
}

void AdNetworkAppLovin::RequestInterstitial() {
    sdk::Max* max = Sdk();
    // A delayed retry can arrive after the SDK has gone, so a missing SDK ends the request
    // quietly.
    if (!max) return;
    max->LoadInterstitial(InterstitialID);
    m_journal->Record(AdNetwork::Applovin, AdFormat::Interstitial, AdUnitEvent::LoadAsked);
}

void AdNetworkAppLovin::RequestRewardedAd() {
    sdk::Max* max = Sdk();
    if (!max) return;
    max->LoadRewardedAd(RewardedID);
    m_journal->Record(AdNetwork::Applovin, AdFormat::Rewarded, AdUnitEvent::LoadAsked);
}

bool AdNetworkAppLovin::HasInterstitial(bool doRequest) {
    if (!isInitialized) return false;
    sdk::Max* max = Sdk();
    if (max && max->IsInterstitialReady(InterstitialID)) {
        // The retry counter is reset here and not on the loaded event. After three failures a
        // fourth would wait 16 s, but once a ready ad has been seen the next failure waits 2 s
        // again.
        interAttempt = 0;
        return true;
    }
    // Reached also when there is no SDK. The answer stays false even if a load starts now, since
    // the ad can be ready only at a later call.
    m_journal->NotShowable(AdNetwork::Applovin, AdFormat::Interstitial);
    if (doRequest) RequestInterstitial();
    return false;
}

bool AdNetworkAppLovin::HasRewarded(bool doRequest) {
    if (!isInitialized) return false;
    sdk::Max* max = Sdk();
    if (max && max->IsRewardedAdReady(RewardedID)) {
        rewardAttempt = 0;
        return true;
    }
    m_journal->NotShowable(AdNetwork::Applovin, AdFormat::Rewarded);
    if (doRequest) RequestRewardedAd();
    return false;
}

void AdNetworkAppLovin::ShowInterstitial() {
    sdk::Max* max = Sdk();
    if (!max) return;
    // A fresh record is set before the SDK is called, so that this show's events find it open. It
    // also forgets the last paid key of the show before.
    m_interShow = Show{true, false, {}};
    m_journal->Record(AdNetwork::Applovin, AdFormat::Interstitial, AdUnitEvent::ShowAsked);
    max->ShowInterstitial(InterstitialID, std::string(), std::string());
}

void AdNetworkAppLovin::ShowRewardedAd() {
    sdk::Max* max = Sdk();
    if (!max) return;
    // Starting a new record clears `rewarded` too; otherwise the reward paid for the previous show
    // would block this one's.
    m_rewardShow = Show{true, false, {}};
    m_journal->Record(AdNetwork::Applovin, AdFormat::Rewarded, AdUnitEvent::ShowAsked);
    max->ShowRewardedAd(RewardedID, std::string(), std::string());
}

// Joins unit, network, placement and revenue into one comparable text: unit "u1", network "N",
// placement "p" and 0.0125 give "u1|N|p|0.012500". A missing network name leaves its place empty,
// so the other parts keep their positions.
std::string AdNetworkAppLovin::PaidKey(const sdk::max::AdInfo& adInfo) {
    return adInfo.adUnitIdentifier + "|" + adInfo.networkName.value_or("") + "|" +
           adInfo.networkPlacement + "|" + std::to_string(adInfo.revenue);
}

void AdNetworkAppLovin::OnAppForeground() {
    // Returning from an ad's own screen can look just like a lost close, so nothing is closed at
    // once; the coroutine first gives the hidden event time to arrive.
    if (m_interShow.open || m_rewardShow.open) StartCoroutine(HideLostShows());
}

Routine AdNetworkAppLovin::HideLostShows() {
    co_await WaitForSeconds{kLostCloseSeconds};
    for (Show* show : {&m_interShow, &m_rewardShow}) {
        // Read after the wait, not before: a hidden event handled in the meantime has already
        // closed the show. The same test makes a second coroutine from another foreground return
        // harmless.
        if (!show->open) continue;
        Log::Warning(std::string(kLogPrefix) +
                     "a shown ad reported no hidden event after the app came back; it counts as "
                     "hidden");
        // Takes the same path as a real hidden event, so the next ad loads and the banner returns.
        // If the real event comes later, it finds the show closed and does nothing.
        if (show == &m_interShow)
            Interstitial_OnAdHiddenEvent();
        else
            Rewarded_OnAdHiddenEvent();
    }
}

// Doubles with each failure up to the cap: attempt 1 gives 2 s, attempt 2 gives 4 s, attempt 6
// gives 64 s, and attempt 7 or more stays at 64 s.
float AdNetworkAppLovin::RetryDelay(int attempt) {
    return static_cast<float>(std::pow(2.0, std::min(kMaxRetryExponent, attempt)));
}

void AdNetworkAppLovin::Interstitial_OnAdLoadFailedEvent() {
    // Counted before the delay is worked out, so the first failure waits 2 s and not 1 s. The
    // number of retries has no limit; only the delay has.
    ++interAttempt;
    Invoke(kRequestInterstitial, RetryDelay(interAttempt));
}

void AdNetworkAppLovin::Rewarded_OnAdLoadFailedEvent() {
    // Rewarded loads have a counter of their own, so trouble with one format does not slow the
    // retries of the other.
    ++rewardAttempt;
    Invoke(kRequestRewardedAd, RetryDelay(rewardAttempt));
}

void AdNetworkAppLovin::Interstitial_OnAdHiddenEvent() {
    if (!m_interShow.open) return;  // raised twice, or after the show counted as hidden
    m_interShow.open = false;
    AdsManagerHooks* hooks = Manager("report the closed interstitial to");
    // The manager names the format this interstitial was shown for, as it may have stood in for
    // another one; without a manager it is reported as a plain interstitial.
    AnalyticsManager::ReportPlacementEvent(
        AdNetwork::Applovin, hooks ? hooks->InterstitialType() : AdFormat::Interstitial);
    // Pays only when this interstitial stood in for a rewarded ad.
    if (hooks) hooks->InvokeReward();
    // Outside the manager checks, so the next ad loads even when there is nobody to report the
    // close to.
    RequestInterstitial();
    if (hooks) {
        // The app returning from the ad's screen must not bring an app-open ad at once.
        hooks->ExtendAppOpenTime();
        hooks->ShowBanner();
    }
}

void AdNetworkAppLovin::Interstitial_OnAdRevenuePaidEvent(const sdk::max::AdInfo& adInfo) {
    // A paid event raised twice carries the same ad info; a late one of an earlier show differs.
    const std::string key = PaidKey(adInfo);
    // Only the last key of the current show is compared, and ShowInterstitial clears it, so two
    // separate shows with equal ad info are both reported.
    if (key == m_interShow.lastPaid) return;
    m_interShow.lastPaid = key;
    AnalyticsManager::ReportRevenue_Applovin(&adInfo, AdFormat::Interstitial);
}

void AdNetworkAppLovin::Rewarded_OnAdReceivedRewardEvent() {
    // Once per show, whether it comes before or after the hidden event.
    if (m_rewardShow.rewarded) return;
    // Set before the manager is called and cleared only by the next ShowRewardedAd, so a repeated
    // event cannot pay again.
    m_rewardShow.rewarded = true;
    if (AdsManagerHooks* hooks = Manager("hand the earned reward to")) hooks->InvokeReward();
}

void AdNetworkAppLovin::Rewarded_OnAdHiddenEvent() {
    // Closing leaves `rewarded` untouched, so a reward event that follows the hidden one still
    // pays. Nothing is paid here, unlike for interstitials: an ad closed early earns nothing
    // without its own reward event.
    if (!m_rewardShow.open) return;
    m_rewardShow.open = false;
    AnalyticsManager::ReportPlacementEvent(AdNetwork::Applovin, AdFormat::Rewarded);
    RequestRewardedAd();
    if (AdsManagerHooks* hooks = Manager("bring the banner back after a rewarded ad")) {
        hooks->ExtendAppOpenTime();
        hooks->ShowBanner();
    }
}

void AdNetworkAppLovin::Rewarded_OnAdRevenuePaidEvent(const sdk::max::AdInfo& adInfo) {
    // Repeats are recognised as for interstitials, but against the rewarded show's own last key,
    // so the two formats cannot hide each other's revenue.
    const std::string key = PaidKey(adInfo);
    if (key == m_rewardShow.lastPaid) return;
    m_rewardShow.lastPaid = key;
    AnalyticsManager::ReportRevenue_Applovin(&adInfo, AdFormat::Rewarded);
}

}  // namespace lh
