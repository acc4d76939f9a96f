/*
 * Loads, shows and retires AdMob ads and turns the SDK's events into revenue reports, rewards and
 * follow-up loads. Ad events may arrive on SDK threads: their handlers write to the journal at
 * once, then post the rest to the main thread, where it runs only while the adapter lives. Load
 * answers of banner-type views carry a view number and events of full-screen ads a key into
 * m_fullScreenAds, so a late event is never taken for one of a newer ad. Initialize comes first;
 * until its completion sets isInitialized, the Has calls answer false and the banner, MREC and
 * app-open shows do nothing.
 */
#include "ads/networks/AdNetworkAdmob.hpp"

#include <iterator>
#include <utility>
#include <vector>

#include "ads/AdConstants.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/networks/AdNetwork.hpp"
#include "ads/networks/AdsManagerHooks.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {

using sdk::admob::AdError;
using sdk::admob::AdSize;
using sdk::admob::AdValue;

constexpr int kHalfBannerWidth = 320;  // dp, the adaptive width of a half-width banner
// Request extra that AdMob reads: "1" asks for non-personalised ads. CreateAdRequest fills it in.
constexpr const char* kNonPersonalizedKey = "npa";

// Fetched again on each call, so a request sees the SDK as it is at that moment. Null means there
// is none, and callers must test for it.
sdk::AdMob* Sdk() { return sdk::SdkServices::Current().admob; }

// Registers a banner-type view or a full-screen ad with GameAnalytics' impression tracking,
// when that SDK is there.
template <class Ad>
void TrackImpressions(const std::string& adUnitId, Ad& ad) {
    if (sdk::GameAnalytics* ga = sdk::SdkServices::Current().gameAnalytics)
        ga->SubscribeAdMobImpressions(adUnitId, ad);
}

}  // namespace

// The liveness block is shared with each SDK handler and each queued piece of work, so it outlives
// the adapter. The journal is looked up once here; handlers on SDK threads reach it through the
// block instead of calling Current() themselves.
AdNetworkAdmob::AdNetworkAdmob() : m_liveness(std::make_shared<Liveness>()) {
    m_liveness->self = this;
    m_liveness->journal = AdUnitJournal::Current();
}

// Covers an adapter destroyed without OnDestroy: work still queued holds the block, finds self
// null and does nothing.
AdNetworkAdmob::~AdNetworkAdmob() { m_liveness->self = nullptr; }

void AdNetworkAdmob::OnDestroy() {
    // Cleared before anything is torn down, so work already queued, or posted because of the
    // Destroy calls below, no longer reaches this adapter.
    m_liveness->self = nullptr;
    DestroyBanner();
    DestroyMREC();
    DestroyAppOpen();
    // These let go of the adapter's own references only. The loop below destroys each ad still on
    // record, those on the screen included.
    interstitialAd.reset();
    rewardedAd.reset();
    while (!m_fullScreenAds.empty()) Forget(m_fullScreenAds.begin()->first);
    // Only while the SDK we subscribed to is still the engine's: a cleared pointer means it
    // may be gone already.
    if (m_appStateToken != 0 && m_appStateSdk == Sdk())
        m_appStateSdk->AppStateChanged.Unsubscribe(m_appStateToken);
    // A token of 0 stands for "not subscribed", so a second OnDestroy skips the unsubscribe.
    m_appStateToken = 0;
    m_appStateSdk = nullptr;
}

// Static, because SDK handlers hold the liveness block and no adapter pointer. self is read when
// the work runs, not when it is posted, so an adapter that goes in between makes the work a no-op.
// Even on the main thread the work waits for the dispatcher's tick and never runs inside this
// call.
void AdNetworkAdmob::Post(const std::shared_ptr<Liveness>& liveness,
                          std::function<void(AdNetworkAdmob&)> work) {
    ThreadDispatcher::Enqueue([liveness, work = std::move(work)] {
        if (AdNetworkAdmob* self = liveness->self) work(*self);
    });
}

// Writes on the calling thread, SDK threads included, so the entry stands even when the adapter
// goes before the posted work gets its turn.
void AdNetworkAdmob::Note(const std::shared_ptr<Liveness>& liveness, AdFormat format,
                          AdUnitEvent event, std::string detail) {
    liveness->journal->Record(AdNetwork::Admob, format, event, std::move(detail));
}

void AdNetworkAdmob::NoteLoad(const std::shared_ptr<Liveness>& liveness, AdFormat format,
                              const std::optional<AdError>& error) {
    // An empty error means the load succeeded. Having no ad to serve is recorded apart from real
    // errors, told by the SDK's NoFill code.
    if (!error) {
        Note(liveness, format, AdUnitEvent::Loaded);
        return;
    }
    const bool noFill = error->code == static_cast<int>(sdk::admob::LoadErrorCode::NoFill);
    Note(liveness, format, noFill ? AdUnitEvent::NoFill : AdUnitEvent::LoadError, error->message);
}

void AdNetworkAdmob::NotePaid(const std::shared_ptr<Liveness>& liveness, AdFormat format,
                              const AdValue& value) {
    // The SDK counts in millionths of the currency unit: 2500 micros in USD are recorded as the
    // text "2500 micros USD" with an amount of 0.0025.
    const double amount = static_cast<double>(value.valueMicros) / 1e6;
    liveness->journal->Record(AdNetwork::Admob, format, AdUnitEvent::Paid,
                              std::to_string(value.valueMicros) + " micros " + value.currencyCode,
                              amount, value.currencyCode);
}

// `what` names the consequence for the log, as in "AdNetworkAdmob: no ads manager; the MREC is not
// requested". The result may be null, and each caller goes on without the manager or gives up.
AdsManagerHooks* AdNetworkAdmob::Manager(const char* what) {
    AdsManagerHooks* hooks = AdsManagerHooks::Current();
    if (!hooks) Log::Error(std::string("AdNetworkAdmob: no ads manager; ") + what);
    return hooks;
}

// --- start-up and the ad request ------------------------------------------------------------

void AdNetworkAdmob::Initialize() {
    sdk::AdMob* admob = Sdk();
    // m_started stays false on this path, so a later call can still start AdMob once the SDK is
    // there.
    if (!admob) {
        Log::Error("AdNetworkAdmob: the AdMob SDK is unavailable; AdMob will serve no ads");
        return;
    }
    // Once per run: a second completion would request again and destroy the ads now ready
    // (the start-up routine and the splash both ask).
    if (m_started) {
        Log::Debug("AdNetworkAdmob: AdMob is started already");
        return;
    }
    // Set when the start is asked for, not when it completes, so a second call made while the SDK
    // is still starting is turned away too.
    m_started = true;
    admob->SetIosAppPauseOnBackground(true);
    // With this off, ad events come on the SDK's own threads. That is why the handlers in this
    // adapter go through Post before they touch any member.
    admob->SetRaiseAdEventsOnMainThread(false);
    // The family tag reaches AdMob before the SDK starts, so no request goes out untagged.
    if (AdsManagerHooks* hooks = AdsManagerHooks::Current())
        admob->SetRequestConfiguration(hooks->GetIsForFamily());
    admob->Initialize([liveness = m_liveness](const sdk::admob::InitializationStatus& status) {
        HandleInitCompleteAction(liveness, status);
    });
    m_liveness->journal->NetworkAsked(AdNetwork::Admob);

    // Remembered so that OnDestroy can compare it with the engine's current SDK before it
    // unsubscribes.
    m_appStateSdk = admob;
    // The manager is reached on the main thread: its pointer is main-thread state.
    m_appStateToken =
        admob->AppStateChanged.Subscribe([liveness = m_liveness](sdk::admob::AppState state) {
            Post(liveness, [state](AdNetworkAdmob& self) {
                // The adapter's own search for lost closes comes first and needs no manager; only
                // the forwarding below is dropped without one.
                if (state == sdk::admob::AppState::Foreground) self.OnAppForeground();
                if (AdsManagerHooks* hooks = Manager("the app-state change is dropped"))
                    hooks->OnAppStateChanged(state);
            });
        });
}

void AdNetworkAdmob::HandleInitCompleteAction(const std::shared_ptr<Liveness>& liveness,
                                              const sdk::admob::InitializationStatus& status) {
    (void)status;  // every adapter's state is the SDK's business
    // Hops to the main thread, where the first requests can use the manager and the adapter's
    // members.
    Post(liveness, [](AdNetworkAdmob& self) { self.OnInitComplete(); });
}

void AdNetworkAdmob::OnInitComplete() {
    // Set before the manager and the listener are told below: a Show or Has call they make in
    // response would otherwise be turned away.
    isInitialized = true;
    m_liveness->journal->NetworkDone(AdNetwork::Admob, true);
    // Rewarded ads are requested whatever AdsRemoved() says. Interstitials need it to be false,
    // and the app-open ad also needs a manager that does not report a family audience.
    RequestRewardedAd();
    if (!AdConstants::AdsRemoved()) {
        RequestInterstitial();
        AdsManagerHooks* hooks = Manager("the app-open ad is not loaded");
        if (hooks && !hooks->GetIsForFamily()) RequestAppOpenAd();
    }
    if (AdsManagerHooks* hooks = AdsManagerHooks::Current()) hooks->OnNetworkStarted();
    // Copied first: a listener may replace itself.
    if (AdsManagerHooks::OnAdnetworkInit onInit = AdsManagerHooks::OnAdmobInitSuccess()) onInit();
}

// Built anew for each load, so a change of consent takes effect with the next request; ads already
// loaded keep the choice they were requested with.
sdk::admob::AdRequest AdNetworkAdmob::CreateAdRequest() const {
    sdk::admob::AdRequest request;
    request.extras.emplace(kNonPersonalizedKey,
                           std::string(1, ConsentManager::isPersonalized() ? '0' : '1'));
    return request;
}

// An empty result means "do not request", and each Request method stops on it before it touches
// the ad it has. That covers a missing manager, a format without a sample id and an id the manager
// leaves empty.
std::string AdNetworkAdmob::UnitIdFor(AdFormat format) const {
    AdsManagerHooks* hooks = Manager("no ad unit id to request");
    if (!hooks) return {};
    if (hooks->GetTestAds()) {
        // AdMob has no MREC sample unit: the banner one serves 300 x 250 as well.
        const AdFormat sample = format == AdFormat::MREC ? AdFormat::Banner : format;
        return AdConstants::GetAdmobTestID(sample).value_or(std::string());
    }
    switch (format) {
        case AdFormat::Banner: return hooks->GetBannerID();
        case AdFormat::MREC: return hooks->GetMrecID();
        case AdFormat::Interstitial: return hooks->GetInterstitialID();
        case AdFormat::Rewarded: return hooks->GetRewardedID();
        case AdFormat::AppOpen: return hooks->GetAppOpenID();
        // NativeAd and RewardedInt have no unit id of their own, so outside test mode they yield
        // nothing to request.
        default: return {};
    }
}

// --- banner ---------------------------------------------------------------------------------

void AdNetworkAdmob::ShowBanner() {
    // Before start-up completes the call is dropped without recording the wish, so the caller has
    // to ask again later.
    if (!isInitialized) return;
    // Recorded before the request, because the load answer takes down a banner that finds this
    // false.
    BannerStatus = true;
    if (bannerView) {
        bannerView->Show();
    } else {
        RequestBanner();
    }
}

// Replaces the banner view with a new one and loads it. The checks come first, so a missing unit
// id, SDK or manager leaves the current view as it is.
void AdNetworkAdmob::RequestBanner() {
    const std::string unitId = UnitIdFor(AdFormat::Banner);
    if (unitId.empty()) return;
    sdk::AdMob* admob = Sdk();
    AdsManagerHooks* hooks = Manager("the banner is not requested");
    if (!admob || !hooks) return;

    const int width =
        hooks->GetBannerSize() == BannerWidth::Half ? kHalfBannerWidth : AdSize::kFullWidth;
    const AdSize size = admob->AnchoredAdaptiveBannerSize(width);
    // Destroyed directly and not through DestroyBanner, which would also clear BannerStatus and so
    // make the load answer discard the new view.
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    bannerImp = AdImpressionData(unitId, AdFormat::Banner);
    // The cast carries the manager's position over as a bare number, so its values must match
    // those of the SDK's AdPosition.
    bannerView = admob->CreateBannerView(
        unitId, size, static_cast<sdk::admob::AdPosition>(hooks->GetBannerPos()));
    if (!bannerView) return;
    // One counter serves banners and MRECs. With banner 1, MREC 2 and a replacement banner 3, a
    // late load answer for view 1 no longer matches and is ignored.
    m_bannerViewNumber = ++m_viewsMade;
    TrackImpressions(unitId, *bannerView);

    const std::uint64_t number = m_bannerViewNumber;
    bannerView->OnBannerAdLoaded.Subscribe([liveness = m_liveness, number] {
        NoteLoad(liveness, AdFormat::Banner, std::nullopt);
        Post(liveness,
             [number](AdNetworkAdmob& self) { self.BannerView_OnBannerAdLoaded(number); });
    });
    bannerView->OnBannerAdLoadFailed.Subscribe([liveness = m_liveness, number](const AdError& e) {
        NoteLoad(liveness, AdFormat::Banner, e);
        Post(liveness, [number, e](AdNetworkAdmob& self) {
            self.BannerView_OnBannerAdLoadFailed(number, e);
        });
    });
    bannerView->OnAdPaid.Subscribe([liveness = m_liveness](const AdValue& value) {
        NotePaid(liveness, AdFormat::Banner, value);
        Post(liveness, [value](AdNetworkAdmob& self) { self.BannerView_OnAdPaid(value); });
    });
    // The load starts only after the handlers are subscribed, so an answer that comes at once is
    // not missed.
    bannerView->LoadAd(CreateAdRequest());
    Note(m_liveness, AdFormat::Banner, AdUnitEvent::LoadAsked);
}

void AdNetworkAdmob::BannerView_OnBannerAdLoaded(std::uint64_t viewNumber) {
    // Answers for a view that was replaced or destroyed while they waited in the queue stop here
    // and leave the current view alone.
    if (!bannerView || viewNumber != m_bannerViewNumber) return;
    if (!BannerStatus) DestroyBanner();
}

void AdNetworkAdmob::BannerView_OnBannerAdLoadFailed(std::uint64_t viewNumber, const AdError& obj) {
    (void)obj;  // a failed banner is dropped silently; the next ShowBanner asks again
    if (!bannerView || viewNumber != m_bannerViewNumber) return;
    DestroyBanner();
}

void AdNetworkAdmob::BannerView_OnAdPaid(const AdValue& value) {
    // bannerImp describes the latest banner request and is not cleared with the view, so a paid
    // event handled after DestroyBanner is still reported.
    AnalyticsManager::ReportRevenue_Admob(&value, bannerImp);
}

// Hiding destroys the view instead of keeping it out of sight, so the next ShowBanner makes a
// fresh request.
void AdNetworkAdmob::HideBanner() {
    DestroyBanner();
    BannerStatus = false;
}

// Withdraws the wish for a banner even when there is no view; the journal gets an entry only when
// a view really went.
void AdNetworkAdmob::DestroyBanner() {
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
        Note(m_liveness, AdFormat::Banner, AdUnitEvent::Destroyed);
    }
    BannerStatus = false;
}

// --- MREC -----------------------------------------------------------------------------------

void AdNetworkAdmob::ShowMREC() {
    // Unlike ShowBanner, this records no wish: the manager holds the one for the MREC, and the
    // load answer reads it there.
    if (!isInitialized) return;
    if (mrecView) {
        mrecView->Show();
    } else {
        RequestMREC();
    }
}

void AdNetworkAdmob::RequestMREC() {
    const std::string unitId = UnitIdFor(AdFormat::MREC);
    if (unitId.empty()) return;
    sdk::AdMob* admob = Sdk();
    AdsManagerHooks* hooks = Manager("the MREC is not requested");
    if (!admob) {
        Log::Error("AdNetworkAdmob: the AdMob SDK is unavailable; the MREC is not requested");
        return;
    }
    if (!hooks) return;

    // The checks above have passed, so the old view gives way only when a new one can be asked
    // for.
    if (mrecView) mrecView->Destroy();
    mrecView.reset();
    mrecImp = AdImpressionData(unitId, AdFormat::MREC);
    // The size is fixed, so unlike the banner there is no adaptive width to ask the SDK for. The
    // position is cast by its number, as there.
    mrecView = admob->CreateBannerView(unitId, AdSize::MediumRectangle(),
                                       static_cast<sdk::admob::AdPosition>(hooks->GetMrecPos()));
    if (!mrecView) return;
    m_mrecViewNumber = ++m_viewsMade;
    TrackImpressions(unitId, *mrecView);

    const std::uint64_t number = m_mrecViewNumber;
    mrecView->OnBannerAdLoadFailed.Subscribe([liveness = m_liveness, number](const AdError& e) {
        NoteLoad(liveness, AdFormat::MREC, e);
        Post(liveness,
             [number, e](AdNetworkAdmob& self) { self.MrecView_OnBannerAdLoadFailed(number, e); });
    });
    mrecView->OnBannerAdLoaded.Subscribe([liveness = m_liveness, number] {
        NoteLoad(liveness, AdFormat::MREC, std::nullopt);
        Post(liveness, [number](AdNetworkAdmob& self) { self.MrecView_OnBannerAdLoaded(number); });
    });
    mrecView->OnAdPaid.Subscribe([liveness = m_liveness](const AdValue& value) {
        NotePaid(liveness, AdFormat::MREC, value);
        Post(liveness, [value](AdNetworkAdmob& self) { self.MrecView_OnAdPaid(value); });
    });
    mrecView->LoadAd(CreateAdRequest());
    Note(m_liveness, AdFormat::MREC, AdUnitEvent::LoadAsked);
}

void AdNetworkAdmob::MrecView_OnBannerAdLoaded(std::uint64_t viewNumber) {
    if (!mrecView || viewNumber != m_mrecViewNumber) return;
    // The MREC loaded ahead of need at start-up goes again unless one is wanted by now.
    AdsManagerHooks* hooks = Manager("the loaded MREC is dropped");
    // Without a manager nobody can say that the MREC is wanted, so it goes as well.
    if (!hooks || !hooks->GetMrecStatus()) DestroyMREC();
}

void AdNetworkAdmob::MrecView_OnBannerAdLoadFailed(std::uint64_t viewNumber, const AdError& obj) {
    (void)obj;  // dropped silently, like a failed banner
    if (!mrecView || viewNumber != m_mrecViewNumber) return;
    // Through the manager, so that its MREC wish and the MAX MREC go as well.
    if (AdsManagerHooks* hooks = Manager("only the AdMob MREC is destroyed")) {
        hooks->DestroyMREC();
    } else {
        DestroyMREC();
    }
}

void AdNetworkAdmob::MrecView_OnAdPaid(const AdValue& value) {
    // mrecImp outlives the view just as bannerImp does, so payment reported after the MREC went
    // still carries its unit id.
    AnalyticsManager::ReportRevenue_Admob(&value, mrecImp);
}

void AdNetworkAdmob::HideMREC() { DestroyMREC(); }

// Does nothing without a view, so repeated calls add no further journal entries.
void AdNetworkAdmob::DestroyMREC() {
    if (!mrecView) return;
    mrecView->Destroy();
    mrecView.reset();
    Note(m_liveness, AdFormat::MREC, AdUnitEvent::Destroyed);
}

// --- full-screen ads by number -----------------------------------------------------------

std::uint64_t AdNetworkAdmob::Keep(std::shared_ptr<sdk::admob::FullScreenAd> ad,
                                   const AdImpressionData& imp, bool paysReward) {
    // Numbers rise with each ad kept and are not given out twice. An old number therefore finds
    // its own record or none, and Settle can take the oldest first.
    const std::uint64_t number = ++m_adsLoaded;
    FullScreenRecord& record = m_fullScreenAds[number];
    record.ad = std::move(ad);
    // Copied into the record, because the per-format field is overwritten by the next request
    // while this ad may still have a paid event to come.
    record.imp = imp;
    // True for rewarded ads only: Settle then also waits for the reward, and CloseLostShows picks
    // the rewarded close handler.
    record.paysReward = paysReward;
    return number;
}

// Null for an ad already forgotten, which the event handlers take as nothing left to do. The
// pointer is good only until the record is erased, so do not use it after Settle, Release or
// Forget.
AdNetworkAdmob::FullScreenRecord* AdNetworkAdmob::Record(std::uint64_t number) {
    auto it = m_fullScreenAds.find(number);
    return it == m_fullScreenAds.end() ? nullptr : &it->second;
}

// Destroys an ad that was never shown. One that was shown keeps its record, since its close, paid
// or reward event may still come. An unknown number does nothing.
void AdNetworkAdmob::Release(std::uint64_t number) {
    FullScreenRecord* record = Record(number);
    if (record && !record->shown) Forget(number);
}

void AdNetworkAdmob::Forget(std::uint64_t number) {
    auto it = m_fullScreenAds.find(number);
    if (it == m_fullScreenAds.end()) return;
    // The ad is moved out and its record erased before Destroy, so an event handled afterwards
    // finds no record, while the local pointer keeps the object alive through the call.
    std::shared_ptr<sdk::admob::FullScreenAd> ad = std::move(it->second.ad);
    m_fullScreenAds.erase(it);
    if (ad) ad->Destroy();
}

// Called after an event has set its flag. An interstitial or app-open ad is finished once closed
// and paid, in either order; a rewarded ad must also have given its reward. After that the closed
// ads left over are trimmed to kLingeringAds.
void AdNetworkAdmob::Settle(std::uint64_t number) {
    if (FullScreenRecord* record = Record(number)) {
        if (record->closed && record->paid && (record->rewarded || !record->paysReward))
            Forget(number);
    }
    // Counts closed ads only. With two more than kLingeringAds, the two oldest closed ones are
    // forgotten, and ads not yet closed are stepped over.
    std::size_t closed = 0;
    for (const auto& [n, record] : m_fullScreenAds) closed += record.closed;
    // Oldest first: a reward or paid event that never comes must not keep ads for ever.
    for (auto it = m_fullScreenAds.begin(); closed > kLingeringAds && it != m_fullScreenAds.end();) {
        // Taken before Forget erases the current element, which would leave `it` unusable for the
        // step.
        auto next = std::next(it);
        if (it->second.closed) {
            Forget(it->first);
            --closed;
        }
        it = next;
    }
}

// Must run before the ad's Show: from then on Release spares the ad, so a new load cannot destroy
// it while it is on the screen.
void AdNetworkAdmob::MarkShown(std::uint64_t number) {
    if (FullScreenRecord* record = Record(number)) record->shown = true;
}

// Counts ads that were shown and are still on record, the one now on the screen included; loaded
// ads still waiting for a show do not count.
std::size_t AdNetworkAdmob::LingeringAdCount() const {
    std::size_t n = 0;
    for (const auto& [number, record] : m_fullScreenAds) n += record.shown;
    return n;
}

void AdNetworkAdmob::OnAppForeground() {
    for (const auto& [number, record] : m_fullScreenAds) {
        if (record.shown && !record.closed) {
            // One coroutine is enough for a return to the app, because it gathers each unclosed
            // show itself. A later one finds the handled ads marked closed.
            StartCoroutine(CloseLostShows());
            return;
        }
    }
}

Routine AdNetworkAdmob::CloseLostShows() {
    // Gives the real close events time to arrive first; only ads still open after the wait are
    // treated as lost.
    co_await WaitForSeconds{kLostCloseSeconds};
    // Numbers are gathered before any handler runs, because the close handlers can erase records,
    // which must not happen under the loop over the map.
    std::vector<std::uint64_t> lost;
    for (const auto& [number, record] : m_fullScreenAds)
        if (record.shown && !record.closed) lost.push_back(number);
    for (std::uint64_t number : lost) {
        Log::Warning("AdNetworkAdmob: a shown ad reported no close after the app came back; it "
                     "counts as closed");
        // Chooses the handler that fits the ad, so a lost close has the same follow-up as a
        // reported one. Should the real close come after all, the closed flag stops it.
        if (number == m_appOpenNumber) {
            AppOpenAd_OnAdFullScreenContentClosed(number);
        } else if (const FullScreenRecord* record = Record(number); record && record->paysReward) {
            RewardedAd_OnAdFullScreenContentClosed(number);
        } else {
            InterstitialAd_OnAdFullScreenContentClosed(number);
        }
    }
}

// --- interstitial ---------------------------------------------------------------------------

bool AdNetworkAdmob::HasInterstitial(bool doRequest) {
    // False before start-up completes, and nothing is requested then, even with doRequest set.
    if (!isInitialized) return false;
    if (interstitialAd && interstitialAd->CanShowAd()) return true;
    // An ad is held but the SDK will not show it. The journal learns of it, and with doRequest set
    // the request below replaces it.
    if (interstitialAd) m_liveness->journal->NotShowable(AdNetwork::Admob, AdFormat::Interstitial);
    if (doRequest) RequestInterstitial();
    return false;
}

void AdNetworkAdmob::RequestInterstitial() {
    // Kept in a member because the load callback needs the id again for impression tracking.
    interAdUnitId = UnitIdFor(AdFormat::Interstitial);
    if (interAdUnitId.empty()) return;
    sdk::AdMob* admob = Sdk();
    if (!admob) {
        Log::Error("AdNetworkAdmob: the AdMob SDK is unavailable; no interstitial is loaded");
        return;
    }
    // When this runs from a close, the closed ad counts as shown: Release leaves its record for a
    // late paid event, and only the adapter's own pointer and number are cleared.
    Release(m_interstitialNumber);
    interstitialAd.reset();
    m_interstitialNumber = 0;
    interImp = AdImpressionData(interAdUnitId, AdFormat::Interstitial);
    admob->LoadInterstitial(
        interAdUnitId, CreateAdRequest(),
        [liveness = m_liveness](std::shared_ptr<sdk::admob::InterstitialAd> ad,
                                std::optional<AdError> error) {
            NoteLoad(liveness, AdFormat::Interstitial, error);
            // The queued work owns the ad until the main thread takes it over. If the adapter has
            // gone by then, the reference is simply dropped.
            Post(liveness, [ad = std::move(ad), error = std::move(error)](AdNetworkAdmob& self) {
                self.InterstitialLoadCallback(ad, error);
            });
        });
    Note(m_liveness, AdFormat::Interstitial, AdUnitEvent::LoadAsked);
}

void AdNetworkAdmob::InterstitialLoadCallback(std::shared_ptr<sdk::admob::InterstitialAd> ad,
                                              std::optional<AdError> loadError) {
    if (loadError || !ad) return;  // silent: the next HasInterstitial(true) loads again
    // Two loads in flight: the later arrival is kept; the earlier one goes unless it is on the
    // screen, where destroying it would lose its close and its paid event.
    if (interstitialAd == ad) return;
    Release(m_interstitialNumber);
    interstitialAd = ad;
    const std::uint64_t number = Keep(ad, interImp, false);
    m_interstitialNumber = number;
    // The handlers capture the number and not the ad: a pointer to the ad inside its own handler
    // lists would form a cycle and keep it alive.
    ad->OnAdPaid.Subscribe([liveness = m_liveness, number](const AdValue& value) {
        NotePaid(liveness, AdFormat::Interstitial, value);
        Post(liveness,
             [number, value](AdNetworkAdmob& self) { self.InterstitialAd_OnAdPaid(number, value); });
    });
    ad->OnAdImpressionRecorded.Subscribe([liveness = m_liveness, number] {
        Note(liveness, AdFormat::Interstitial, AdUnitEvent::Impression);
        Post(liveness, [number](AdNetworkAdmob& self) {
            self.InterstitialAd_OnAdImpressionRecorded(number);
        });
    });
    ad->OnAdFullScreenContentClosed.Subscribe([liveness = m_liveness, number] {
        Note(liveness, AdFormat::Interstitial, AdUnitEvent::Closed);
        Post(liveness, [number](AdNetworkAdmob& self) {
            self.InterstitialAd_OnAdFullScreenContentClosed(number);
        });
    });
    TrackImpressions(interAdUnitId, *ad);
}

void AdNetworkAdmob::InterstitialAd_OnAdPaid(std::uint64_t number, const AdValue& value) {
    FullScreenRecord* record = Record(number);
    // The first paid event counts. A repeat, or one for a forgotten ad, reports no revenue.
    if (!record || record->paid) return;
    record->paid = true;
    // Uses the record's own copy: interImp may describe a newer request by now, for instance the
    // one made when this ad closed.
    AnalyticsManager::ReportRevenue_Admob(&value, record->imp);
    Settle(number);
}

void AdNetworkAdmob::InterstitialAd_OnAdImpressionRecorded(std::uint64_t number) {
    FullScreenRecord* record = Record(number);
    if (!record || record->impressed) return;
    record->impressed = true;
    // The manager says which format the show counts as, since an interstitial may have stood in
    // for a rewarded ad.
    if (AdsManagerHooks* hooks = Manager("the interstitial impression is not reported"))
        AnalyticsManager::ReportPlacementEvent(AdNetwork::Admob, hooks->InterstitialType());
}

void AdNetworkAdmob::InterstitialAd_OnAdFullScreenContentClosed(std::uint64_t number) {
    FullScreenRecord* record = Record(number);
    if (!record || record->closed) return;
    // Set before the follow-up, so a second close for the same ad cannot pay again or start
    // another load.
    record->closed = true;
    AdsManagerHooks* hooks = Manager("no reward is paid and the banner stays hidden");
    // Pays only when this interstitial stood in for a rewarded ad; otherwise nothing waits.
    if (hooks) hooks->InvokeReward();
    // The app returning from the ad's screen must not bring an app-open ad at once.
    if (hooks) hooks->ExtendAppOpenTime();
    RequestInterstitial();
    if (hooks) hooks->ShowBanner();
    // Comes last, because it may erase the record. If the paid event was handled before the close,
    // the ad is destroyed here; otherwise it waits for that event.
    Settle(number);
}

void AdNetworkAdmob::ShowInterstitial() {
    // Only the presence of an ad is checked here. Whether it can still be shown is what
    // HasInterstitial answers, so ask that first.
    if (!interstitialAd) {
        Log::Error("AdNetworkAdmob: ShowInterstitial with no interstitial loaded is ignored");
        return;
    }
    MarkShown(m_interstitialNumber);
    Note(m_liveness, AdFormat::Interstitial, AdUnitEvent::ShowAsked);
    interstitialAd->Show();
}

// --- rewarded -------------------------------------------------------------------------------

bool AdNetworkAdmob::HasRewarded(bool doRequest) {
    // Works like HasInterstitial: no answer but false, and no request, until start-up completes.
    if (!isInitialized) return false;
    if (rewardedAd && rewardedAd->CanShowAd()) return true;
    if (rewardedAd) m_liveness->journal->NotShowable(AdNetwork::Admob, AdFormat::Rewarded);
    // May start another load while one is in flight; RewardedLoadCallback then keeps the later
    // arrival.
    if (doRequest) RequestRewardedAd();
    return false;
}

void AdNetworkAdmob::RequestRewardedAd() {
    rewardAdUnitId = UnitIdFor(AdFormat::Rewarded);
    if (rewardAdUnitId.empty()) return;
    sdk::AdMob* admob = Sdk();
    if (!admob) {
        Log::Error("AdNetworkAdmob: the AdMob SDK is unavailable; no rewarded ad is loaded");
        return;
    }
    // An ad that was shown survives this with its record, so a reward arriving after the next load
    // has begun still finds it.
    Release(m_rewardedNumber);
    rewardedAd.reset();
    m_rewardedNumber = 0;
    rewardedImp = AdImpressionData(rewardAdUnitId, AdFormat::Rewarded);
    admob->LoadRewarded(
        rewardAdUnitId, CreateAdRequest(),
        [liveness = m_liveness](std::shared_ptr<sdk::admob::RewardedAd> ad,
                                std::optional<AdError> error) {
            NoteLoad(liveness, AdFormat::Rewarded, error);
            Post(liveness, [ad = std::move(ad), error = std::move(error)](AdNetworkAdmob& self) {
                self.RewardedLoadCallback(ad, error);
            });
        });
    Note(m_liveness, AdFormat::Rewarded, AdUnitEvent::LoadAsked);
}

void AdNetworkAdmob::RewardedLoadCallback(std::shared_ptr<sdk::admob::RewardedAd> ad,
                                          std::optional<AdError> loadError) {
    if (loadError || !ad) return;  // silent: the next HasRewarded(true) loads again
    if (rewardedAd == ad) return;
    Release(m_rewardedNumber);  // kept while on the screen: its reward may still come
    rewardedAd = ad;
    // Marked as paying a reward, so being closed and paid is not yet enough for Settle to destroy
    // it.
    const std::uint64_t number = Keep(ad, rewardedImp, true);
    m_rewardedNumber = number;
    ad->OnAdPaid.Subscribe([liveness = m_liveness, number](const AdValue& value) {
        NotePaid(liveness, AdFormat::Rewarded, value);
        Post(liveness,
             [number, value](AdNetworkAdmob& self) { self.RewardedAd_OnAdPaid(number, value); });
    });
    ad->OnAdImpressionRecorded.Subscribe([liveness = m_liveness, number] {
        Note(liveness, AdFormat::Rewarded, AdUnitEvent::Impression);
        Post(liveness,
             [number](AdNetworkAdmob& self) { self.RewardedAd_OnAdImpressionRecorded(number); });
    });
    ad->OnAdFullScreenContentClosed.Subscribe([liveness = m_liveness, number] {
        Note(liveness, AdFormat::Rewarded, AdUnitEvent::Closed);
        Post(liveness, [number](AdNetworkAdmob& self) {
            self.RewardedAd_OnAdFullScreenContentClosed(number);
        });
    });
    TrackImpressions(rewardAdUnitId, *ad);
}

void AdNetworkAdmob::ShowRewardedAd() {
    if (!rewardedAd) {
        Log::Error("AdNetworkAdmob: ShowRewardedAd with no rewarded ad loaded is ignored");
        return;
    }
    // Copied now, because a newer ad may be the current one when the reward arrives, and the
    // reward belongs to the ad shown here.
    const std::uint64_t number = m_rewardedNumber;
    MarkShown(number);
    Note(m_liveness, AdFormat::Rewarded, AdUnitEvent::ShowAsked);
    rewardedAd->Show([liveness = m_liveness, number](const sdk::admob::Reward& reward) {
        Note(liveness, AdFormat::Rewarded, AdUnitEvent::Reward);
        Post(liveness, [number, reward](AdNetworkAdmob& self) {
            self.RewardedAd_OnUserEarnedReward(number, reward);
        });
    });
}

void AdNetworkAdmob::RewardedAd_OnUserEarnedReward(std::uint64_t number,
                                                   const sdk::admob::Reward& e) {
    (void)e;  // the game's reward action decides what is paid, not the ad unit's type or amount
    FullScreenRecord* record = Record(number);
    if (!record || record->rewarded) return;  // one watched ad pays once
    // The reward may come before or after the close. With the order closed, paid, rewarded, the
    // record outlives the first two events unless trimmed, and the Settle below then destroys the
    // ad.
    record->rewarded = true;
    if (AdsManagerHooks* hooks = Manager("the earned reward is not paid")) hooks->InvokeReward();
    Settle(number);
}

void AdNetworkAdmob::RewardedAd_OnAdPaid(std::uint64_t number, const AdValue& value) {
    FullScreenRecord* record = Record(number);
    if (!record || record->paid) return;
    record->paid = true;
    AnalyticsManager::ReportRevenue_Admob(&value, record->imp);
    Settle(number);
}

void AdNetworkAdmob::RewardedAd_OnAdImpressionRecorded(std::uint64_t number) {
    FullScreenRecord* record = Record(number);
    if (!record || record->impressed) return;
    record->impressed = true;
    // The format is fixed here, so unlike the interstitial's report this one needs no manager.
    AnalyticsManager::ReportPlacementEvent(AdNetwork::Admob, AdFormat::Rewarded);
}

void AdNetworkAdmob::RewardedAd_OnAdFullScreenContentClosed(std::uint64_t number) {
    FullScreenRecord* record = Record(number);
    if (!record || record->closed) return;
    // Marks the close as handled before the reload and the manager calls, so a repeated close
    // starts no second load.
    record->closed = true;
    // Closing pays nothing: only the earned-reward event does, which may still come.
    RequestRewardedAd();
    AdsManagerHooks* hooks = Manager("the banner stays hidden");
    if (hooks) hooks->ExtendAppOpenTime();
    if (hooks) hooks->ShowBanner();
    Settle(number);
}

// --- app-open -------------------------------------------------------------------------------

void AdNetworkAdmob::RequestAppOpenAd() {
    const std::string unitId = UnitIdFor(AdFormat::AppOpen);
    if (unitId.empty()) return;
    sdk::AdMob* admob = Sdk();
    if (!admob) {
        Log::Error("AdNetworkAdmob: the AdMob SDK is unavailable; no app-open ad is loaded");
        return;
    }
    // Set only after the checks, so a request that never went out does not leave it on. While it
    // is on, ShowAppOpen starts no further load.
    LoadingAppOpen = true;
    appOpenImp = AdImpressionData(unitId, AdFormat::AppOpen);
    if (appOpenAd) Release(m_appOpenNumber);
    appOpenAd.reset();
    m_appOpenNumber = 0;
    // The orientation is the one at the time of the request, not at the time of the show.
    admob->LoadAppOpen(unitId, Engine::Current().device().GetScreenOrientation(), CreateAdRequest(),
                       [liveness = m_liveness](std::shared_ptr<sdk::admob::AppOpenAd> ad,
                                               std::optional<AdError> error) {
                           QueueAppOpenResponse(liveness, std::move(ad), std::move(error));
                       });
    Note(m_liveness, AdFormat::AppOpen, AdUnitEvent::LoadAsked);
}

void AdNetworkAdmob::AppOpenResponse(std::shared_ptr<sdk::admob::AppOpenAd> ad,
                                     std::optional<AdError> error) {
    // Joins the path of the SDK's own answers, so the response is noted in the journal and handled
    // at a later tick.
    QueueAppOpenResponse(m_liveness, std::move(ad), std::move(error));
}

void AdNetworkAdmob::QueueAppOpenResponse(const std::shared_ptr<Liveness>& liveness,
                                          std::shared_ptr<sdk::admob::AppOpenAd> ad,
                                          std::optional<AdError> error) {
    NoteLoad(liveness, AdFormat::AppOpen, error);
    Post(liveness, [ad = std::move(ad), error = std::move(error)](AdNetworkAdmob& self) {
        self.AppOpenResponseAction(ad, error);
    });
}

void AdNetworkAdmob::AppOpenResponseAction(std::shared_ptr<sdk::admob::AppOpenAd> ad,
                                           std::optional<AdError> error) {
    // Cleared for success and failure alike; if it stayed set, ShowAppOpen would never ask for
    // another ad.
    LoadingAppOpen = false;
    if (error || !ad) {
        // Leaves no current ad and no showing flag behind, so the next ShowAppOpen can request
        // again.
        DestroyAppOpen();
        return;
    }
    if (appOpenAd == ad) return;
    if (appOpenAd) Release(m_appOpenNumber);
    appOpenAd = ad;
    const std::uint64_t number = Keep(ad, appOpenImp, false);
    m_appOpenNumber = number;
    ad->OnAdFullScreenContentOpened.Subscribe([liveness = m_liveness, number] {
        Note(liveness, AdFormat::AppOpen, AdUnitEvent::Opened);
        Post(liveness, [number](AdNetworkAdmob& self) {
            self.AppOpenAd_OnAdFullScreenContentOpened(number);
        });
    });
    ad->OnAdFullScreenContentClosed.Subscribe([liveness = m_liveness, number] {
        Note(liveness, AdFormat::AppOpen, AdUnitEvent::Closed);
        Post(liveness, [number](AdNetworkAdmob& self) {
            self.AppOpenAd_OnAdFullScreenContentClosed(number);
        });
    });
    ad->OnAdFullScreenContentFailed.Subscribe([liveness = m_liveness, number](const AdError& e) {
        Note(liveness, AdFormat::AppOpen, AdUnitEvent::ShowFailed, e.message);
        Post(liveness, [number, e](AdNetworkAdmob& self) {
            self.AppOpenAd_OnAdFullScreenContentFailed(number, e);
        });
    });
    ad->OnAdPaid.Subscribe([liveness = m_liveness, number](const AdValue& value) {
        NotePaid(liveness, AdFormat::AppOpen, value);
        Post(liveness,
             [number, value](AdNetworkAdmob& self) { self.AppOpenAd_OnAdPaid(number, value); });
    });
    // Works once: the wish is cleared before the show, so later loads do not show themselves. A
    // failed load returns above and leaves it set for the next one that succeeds.
    if (ShowAppOpenOnLoad) {
        ShowAppOpenOnLoad = false;
        ShowAppOpen();
    }
}

void AdNetworkAdmob::ShowAppOpen() {
    // The showing flag is cleared by the close and by DestroyAppOpen, which also handles a failed
    // show; until one of them runs, further calls do nothing.
    if (!isInitialized || m_IsShowingAppOpenAd) return;
    if (appOpenAd) {
        if (AdsManagerHooks* hooks = Manager("the banners stay up under the app-open ad")) {
            hooks->HideAllBanners();
            // Also when the ad shows on arrival: no second app-open right behind this one.
            hooks->ExtendAppOpenTime();
        }
        // On the screen from the ask on: asked again before "opened" arrives, it must not show
        // twice (the second show fails as a reused ad).
        m_IsShowingAppOpenAd = true;
        MarkShown(m_appOpenNumber);
        Note(m_liveness, AdFormat::AppOpen, AdUnitEvent::ShowAsked);
        appOpenAd->Show();
    } else if (!LoadingAppOpen) {
        // Only loads: the ad appears on arrival if ShowAppOpenOnLoad is set, otherwise a later
        // ShowAppOpen has to show it.
        RequestAppOpenAd();
    }
}

void AdNetworkAdmob::AppOpenAd_OnAdFullScreenContentOpened(std::uint64_t number) {
    // ShowAppOpen has usually set the flag already. The number check keeps an event of an earlier
    // ad from marking the present one as showing.
    if (number == m_appOpenNumber) m_IsShowingAppOpenAd = true;
}

void AdNetworkAdmob::AppOpenAd_OnAdFullScreenContentClosed(std::uint64_t number) {
    FullScreenRecord* record = Record(number);
    if (!record || record->closed) return;
    record->closed = true;
    // Only the current ad gives up the pointer and the flag; the close of an earlier one must not
    // clear the state of its successor.
    if (number == m_appOpenNumber) {
        // Kept, not destroyed: its paid event may come after the close.
        appOpenAd.reset();
        m_appOpenNumber = 0;
        m_IsShowingAppOpenAd = false;
    }
    // Runs after the current number is cleared, so the request does not touch the record of the ad
    // just closed.
    RequestAppOpenAd();
    if (AdsManagerHooks* hooks = Manager("the banners do not come back")) {
        hooks->ExtendAppOpenTime();
        // Undoes the HideAllBanners made by ShowAppOpen.
        hooks->ResumeAllBanners();
    }
    Settle(number);
}

void AdNetworkAdmob::AppOpenAd_OnAdFullScreenContentFailed(std::uint64_t number,
                                                           const AdError& obj) {
    // Unlike a close: no new load and no banners; the next ShowAppOpen loads again.
    (void)obj;
    if (number != m_appOpenNumber) return;  // an ad already replaced or closed
    // Also clears the showing flag, without which the next ShowAppOpen would return at once.
    DestroyAppOpen();
}

void AdNetworkAdmob::AppOpenAd_OnAdPaid(std::uint64_t number, const AdValue& value) {
    FullScreenRecord* record = Record(number);
    if (!record || record->paid) return;
    record->paid = true;
    // The close has usually requested the next ad and overwritten appOpenImp by now, so the report
    // relies on the copy kept for this ad.
    AnalyticsManager::ReportRevenue_Admob(&value, record->imp);
    Settle(number);
}

void AdNetworkAdmob::DestroyAppOpen() {
    m_IsShowingAppOpenAd = false;
    // Forget and not Release: the ad goes even if it was shown, and events that come later for its
    // number find no record.
    if (appOpenAd) Forget(m_appOpenNumber);
    appOpenAd.reset();
    m_appOpenNumber = 0;
}

}  // namespace lh
