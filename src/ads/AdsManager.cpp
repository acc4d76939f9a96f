/*
 * Chooses which ad network serves a request and when an ad may appear. Banners, MRECs, rewarded
 * ads and ordinary interstitials try MAX before AdMob; app-open ads and ShowInterstitial_Static
 * use AdMob alone. Awake keeps one manager per engine, and Start launches a timed routine that
 * starts the networks and then installs the hooks that swap their views. BannerStatus and
 * MrecStatus remember what the game wants, so a late load or a return to the app can show it
 * again. The two timers are game-time deadlines, and OnRewardComplete holds one pending reward
 * until InvokeReward runs it.
 */
#include "ads/AdsManager.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ads/AdConstants.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/FirebaseManager.hpp"
#include "ads/LinkOpener.hpp"
#include "ads/MobileToast.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/networks/AdNetworkAdmob.hpp"
#include "ads/networks/AdNetworkAppLovin.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "ads/networks/AnalyticsType.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PreferenceStore.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/input/Input.hpp"
#include "platform/java/AndroidNames.hpp"
#include "platform/java/JavaClass.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"
#include "platform/sdk/Ump.hpp"

namespace lh {

namespace {

constexpr float kStartupStepSeconds = 1.0f;  // game time between start-up steps
constexpr float kHackWindowSeconds = 10.0f;  // game time the developer gesture is watched
constexpr float kHackHoldSeconds = 3.0f;     // total time three fingers must be held
constexpr int kHackFingers = 3;
// A tenth of 1024 MB, which lets Ram() round in steps of 0.1 GB.
constexpr float kMegabytesPerTenthGB = 102.4f;
constexpr int kLargestMemoryBucketGB = 8;
constexpr const char* kFirstTimeHackKey = "FirstTimeHack";
constexpr const char* kNoInternetToast = "Sorry, No Internet Connection!";
constexpr const char* kNoPolicyToast = "PrivacyPolicy is missing!";
constexpr std::string_view kMonetizationClass = "com.quillfern.device.QFMonetization";

// The surviving ads manager belongs to the running engine, so each engine starts without one.
struct AdsManagerState final : EngineService {
    Ref<AdsManager> instance;
};

// The engine's Android player keeps the current activity in a static field.
java::JavaObject GetAndroidContext() {
    java::JavaClass player(java::kPlayerClass);
    return player.GetStatic<java::JavaObject>(java::kCurrentActivityField);
}

}  // namespace

void AdsManager::Register(TypeRegistry& registry) {
    using Self = AdsManager;
    // Data refers to members by the quoted names, so renaming a member must leave its string
    // alone. The casts pick the overloads that take just a placement name; the overloads taking a
    // reward callback are not registered.
    registry.Register<AdsManager>("AdsManager")
        .Field("IsForFamily", &Self::IsForFamily)
        .Field("TestAds", &Self::TestAds)
        .Field("AppID", &Self::AppID)
        .Field("BannerID", &Self::BannerID)
        .Field("MrecID", &Self::MrecID)
        .Field("InterstitialID", &Self::InterstitialID)
        .Field("RewardedID", &Self::RewardedID)
        .Field("AppOpenID", &Self::AppOpenID)
        .Field("MaxSDKKey", &Self::MaxSDKKey)
        .Field("MaxBanner", &Self::MaxBanner)
        .Field("MaxMRec", &Self::MaxMRec)
        .Field("MaxInterstitial", &Self::MaxInterstitial)
        .Field("MaxRewarded", &Self::MaxRewarded)
        .Field("BannerSize", &Self::BannerSize)
        .Field("BannerPos", &Self::BannerPos)
        .Field("MrecPos", &Self::MrecPos)
        .Field("PrivacyPolicy", &Self::PrivacyPolicy)
        .Field("MoreGames", &Self::MoreGames)
        .Field("Admob", &Self::Admob)
        .Field("Applovin", &Self::Applovin)
        .Field("NextAppOpenDelay", &Self::NextAppOpenDelay)
        .Method("Initialize_AdNetworks", &Self::Initialize_AdNetworks)
        .Method("ShowBanner", &Self::ShowBanner)
        .Method("HideBanner", &Self::HideBanner)
        .Method("DestroyBanner", &Self::DestroyBanner)
        .Method("ShowMREC", &Self::ShowMREC)
        .Method("HideMREC", &Self::HideMREC)
        .Method("DestroyMREC", &Self::DestroyMREC)
        .Method("HideAllBanners", &Self::HideAllBanners)
        .Method("ResumeAllBanners", &Self::ResumeAllBanners)
        .Method("ShowInterstitial",
                static_cast<void (Self::*)(const std::string&)>(&Self::ShowInterstitial))
        .Method("ShowInterstitial_Static",
                static_cast<void (Self::*)(const std::string&)>(&Self::ShowInterstitial_Static))
        .Method("ResetInterstitialTime", &Self::ResetInterstitialTime)
        .Method("ExtendInterstitialTime", &Self::ExtendInterstitialTime)
        .Method("SetAppOpenAutoShow", &Self::SetAppOpenAutoShow)
        .Method("ShowAppOpen", &Self::ShowAppOpen)
        .Method("ExtendAppOpenTime", &Self::ExtendAppOpenTime)
        .Method("VisitPrivacyPolicy", &Self::VisitPrivacyPolicy);
}

// Null when there is no engine, when no manager has woken on this engine yet, or when the stored
// reference no longer resolves, so callers must check.
AdsManager* AdsManager::Instance() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    const AdsManagerState* state = engine->FindService<AdsManagerState>();
    return state ? state->instance.Get() : nullptr;
}

// Takes a snapshot of the pacing state. It reads the adapters with Get() instead of the Require
// helpers, so a missing one logs nothing and leaves its fields at their defaults.
AdsManager::PacingState AdsManager::Pacing() const {
    PacingState p;
    p.rewardPending = static_cast<bool>(OnRewardComplete);
    p.gameTime = GameTime();
    p.interstitialTimer = InterstitialTimer;
    p.appOpenTimer = AppOpenTimer;
    p.nextAppOpenDelay = NextAppOpenDelay;
    p.bannerWanted = BannerStatus;
    p.mrecWanted = MrecStatus;
    if (const AdNetworkAppLovin* max = Applovin.Get()) {
        p.maxInterstitialFailures = max->InterstitialAttempts();
        p.maxRewardedFailures = max->RewardedAttempts();
    }
    if (const AdNetworkAdmob* admob = Admob.Get()) {
        // The "npa" value is read from a newly built request, so it shows what a request made at
        // this moment would carry.
        const auto request = admob->CreateAdRequest();
        if (auto it = request.extras.find("npa"); it != request.extras.end())
            p.admobNpa = it->second;
    }
    return p;
}

float AdsManager::GameTime() { return Time::time(); }

// --- lifecycle -----------------------------------------------------------------------------

void AdsManager::Awake() {
    auto& state = engine().Service<AdsManagerState>();
    // A second manager, for example from a scene loaded again, removes its own object and leaves
    // the first in charge. m_removed makes OnEnable and Start do nothing if they are still called
    // on it.
    if (AdsManager* first = state.instance.Get(); first && first != this) {
        m_removed = true;
        engine().Destroy(gameObject());
        return;
    }
    state.instance = this;
    SetCurrent(this);
    engine().DontDestroyOnLoad(gameObject());
    // The engine's debug chatter is for developers; warnings and errors stay on regardless.
    Log::SetEnabled(AdConstants::IsDebugBuild());
}

void AdsManager::OnEnable() {
    // Returning here also keeps a duplicate from using up the first-time key.
    if (m_removed) return;
    // Read first, always: the first enabling after install is the one that stores the key.
    const bool firstTime = isFirstTime();
    // On a release build the gesture is watched just once, at the first enabling after install and
    // only with multi-touch on. A debug build watches again at each enabling.
    if ((firstTime && Input::multiTouchEnabled()) || AdConstants::IsDebugBuild())
        StartCoroutine(HackRoutine());
}

void AdsManager::Start() {
    // Without this a duplicate would run the whole start-up a second time.
    if (m_removed) return;
    engine().device().SetSleepTimeout(Device::kNeverSleep);
    ThreadDispatcher::Initialize();
    if (sdk::GameAnalytics* analytics = sdk::SdkServices::Current().gameAnalytics)
        analytics->Initialize();
    // A choice made in an earlier run holds before any network starts.
    ConsentManager::ReadStoredConsent();
    StartCoroutine(Initialize_Routine());
}

void AdsManager::OnDestroy() {
    // A duplicate is destroyed while the first manager lives on, so the current pointer is cleared
    // only by the manager that holds it.
    if (Current() == this) SetCurrent(nullptr);
}

// Asking changes the answer: the key is stored and saved at once, so a second call returns false
// even after a restart.
bool AdsManager::isFirstTime() {
    PreferenceStore& prefs = engine().prefs();
    if (prefs.HasKey(kFirstTimeHackKey)) return false;
    prefs.SetInt(kFirstTimeHackKey, 1);
    prefs.Save();
    return true;
}

// Runs the same routine as Start, including its opening wait, so no network has been started yet
// when this returns.
void AdsManager::Initialize_AdNetworks() { StartCoroutine(Initialize_Routine()); }

// Counted in game time from the call, AdMob starts after about 1 second, MAX after 2, the banner
// is asked for after 3 and the MREC after 4. A missing adapter ends the routine at its step, so
// without MAX there is no start-up banner, no fallback hooks and no device report.
Routine AdsManager::Initialize_Routine() {
    // Steps are a second of scaled time apart so the networks do not start in the same frame;
    // nothing here waits for consent, the policy or the internet.
    const WaitForSeconds wait{kStartupStepSeconds};
    co_await wait;

    AdNetworkAdmob* admob = RequireAdmob("start-up: starting AdMob");
    if (!admob) co_return;
    admob->Initialize();
    co_await wait;

    // Called to fill the RamSize cache; the result is not needed here.
    Ram();
    AdNetworkAppLovin* applovin = RequireApplovin("start-up: starting MAX");
    if (!applovin) co_return;
    applovin->Initialize();
    co_await wait;

    ShowBanner();
    co_await wait;

    // Looked up again because the adapter may have gone away during the waits since it was first
    // fetched.
    admob = RequireAdmob("start-up: requesting the MREC");
    if (!admob) co_return;
    admob->RequestMREC();
    InstallMaxFallbackHooks();
    ReportDeviceInfo();
}

// Each hook captures this, so none may be called after the manager is gone. A hook that finds
// either adapter missing changes nothing on screen.
void AdsManager::InstallMaxFallbackHooks() {
    // MAX is preferred: when its view loads the AdMob one steps aside, when it fails AdMob
    // fills in; either way the game's wish decides whether anything is on screen.
    m_onMaxBannerLoaded = [this] {
        AdNetworkAdmob* admob = RequireAdmob("MAX banner loaded");
        AdNetworkAppLovin* applovin = RequireApplovin("MAX banner loaded");
        if (!admob || !applovin) return;
        admob->HideBanner();
        // The wish is read when the event arrives, not when the ad was requested. If the game
        // called HideBanner while MAX was loading, BannerStatus is false and both views end up
        // hidden.
        if (BannerStatus)
            applovin->ShowBanner();
        else
            applovin->HideBanner();
    };
    m_onMaxBannerFailed = [this] {
        AdNetworkAdmob* admob = RequireAdmob("MAX banner failed");
        AdNetworkAppLovin* applovin = RequireApplovin("MAX banner failed");
        if (!admob || !applovin) return;
        // MAX is hidden before AdMob is shown, so the two banners do not overlap.
        applovin->HideBanner();
        if (BannerStatus)
            admob->ShowBanner();
        else
            admob->HideBanner();
    };
    m_onMaxMrecLoaded = [this] {
        AdNetworkAdmob* admob = RequireAdmob("MAX MREC loaded");
        AdNetworkAppLovin* applovin = RequireApplovin("MAX MREC loaded");
        if (!admob || !applovin) return;
        admob->HideMREC();
        // This follows MrecStatus, so hiding the banner has no effect on the MREC and the other
        // way round.
        if (MrecStatus)
            applovin->ShowMrecBanner();
        else
            applovin->HideMrecBanner();
    };
    m_onMaxMrecFailed = [this] {
        AdNetworkAdmob* admob = RequireAdmob("MAX MREC failed");
        AdNetworkAppLovin* applovin = RequireApplovin("MAX MREC failed");
        if (!admob || !applovin) return;
        applovin->HideMrecBanner();
        if (MrecStatus)
            admob->ShowMREC();
        else
            admob->HideMREC();
    };
}

// For steps that need the adapter: a missing one is logged with the step's name and comes back as
// null, which the caller must handle. Plain queries use Admob.Get() instead, because there a
// missing adapter simply means "no ad".
AdNetworkAdmob* AdsManager::RequireAdmob(const char* step) {
    AdNetworkAdmob* admob = Admob.Get();
    if (!admob)
        Log::Error("AdsManager on '" + gameObject().name() +
                   "': no AdMob adapter (field Admob) for " + step);
    return admob;
}

AdNetworkAppLovin* AdsManager::RequireApplovin(const char* step) {
    AdNetworkAppLovin* applovin = Applovin.Get();
    if (!applovin)
        Log::Error("AdsManager on '" + gameObject().name() +
                   "': no AppLovin adapter (field Applovin) for " + step);
    return applovin;
}

// --- device helpers ------------------------------------------------------------------------

float AdsManager::Ram() {
    // -1 marks memory that has not been measured yet; after the first call the cached figure is
    // returned.
    if (RamSize != -1) return RamSize;
    const int megabytes = engine().device().SystemMemoryMB();
    // Rounds up to the next tenth of a gigabyte: 3500 MB / 102.4 is about 34.2, which becomes 35
    // and then 3.5 GB.
    RamSize = std::ceil(static_cast<float>(megabytes) / kMegabytesPerTenthGB) / 10.0f;
    return RamSize;
}

void AdsManager::OnConsentChanged() {
    if (AdNetworkAppLovin* applovin = Applovin.Get()) applovin->UpdateConsent();
    FirebaseManager::UpdateConsentStatus();
    // Before the first report there is nothing to correct, as the start-up routine will send the
    // choice that holds by then. Afterwards the report is repeated so analytics gets the new
    // status.
    if (m_deviceReported) ReportDeviceInfo();
}

void AdsManager::ReportDeviceInfo() {
    // Set before the early return below, so it records that the report step was reached, even when
    // there is no analytics service.
    m_deviceReported = true;
    // Rounds up to whole gigabytes and caps the result: 3.5 gives "4GB", 11.4 gives 12 and so
    // "8GB". The lower bound turns a negative reading into "0GB".
    const int bucket = std::clamp(static_cast<int>(std::ceil(Ram())), 0, kLargestMemoryBucketGB);
    const std::string memoryDimension = std::to_string(bucket) + "GB";
    if (ConsentManager::isEurArea())
        AnalyticsManager::ReportCustomEvent(
            AnalyticsType::Extras,
            {"Consent", ConsentManager::isPersonalized() ? "Accepted" : "Denied"});
    sdk::SdkServices& sdks = sdk::SdkServices::Current();
    sdk::GameAnalytics* analytics = sdks.gameAnalytics;
    if (!analytics) return;
    analytics->SetCustomDimension01(memoryDimension);
    // Without the consent service the second dimension is left as it was.
    if (sdks.ump)
        analytics->SetCustomDimension02(sdk::ump::ConsentStatusName(sdks.ump->GetConsentStatus()));
}

// Looking up the class, fetching the activity and making the call all happen inside the try, so
// callers get an empty result and no exception.
std::optional<std::string> AdsManager::GetAdvertisingID() {
    try {
        java::JavaClass monetization(kMonetizationClass);
        java::JavaObject activity = GetAndroidContext();
        return monetization.CallStatic<std::optional<std::string>>("getAdvertisingId", activity);
    } catch (...) {
        // Any failure of the bridge means the id is not available.
        return std::nullopt;
    }
}

void AdsManager::PassAdjustConsentParameters() {}

Routine AdsManager::HackRoutine() {
    // The window is counted in game time; finger time adds up over every frame with three or
    // more touches, so the hold need not be continuous.
    float timer = 0;
    float touchTimer = 0;
    while (timer < 1) {
        const float frameTime = Time::deltaTime();
        // timer is the fraction of the window that has passed, while touchTimer is in seconds. A
        // frame of 0.05 s adds 0.005 here, so the loop ends after about 200 frames, or ten
        // seconds.
        timer += frameTime / kHackWindowSeconds;
        if (Input::touchCount() >= kHackFingers) {
            touchTimer += frameTime;
            if (touchTimer > kHackHoldSeconds) {
                AdConstants::SwitchToDebugMode();
                // Stops after one switch, so a single long hold cannot turn on developer mode and
                // remove the ads as well.
                co_return;
            }
        }
        // Gives up the rest of the frame, so each frame's time is counted once.
        co_await NextFrame{};
    }
}

// --- banners and MRECs ----------------------------------------------------------------------

void AdsManager::ShowBanner() {
    if (AdConstants::AdsRemoved()) return;
    // Recorded before an adapter is chosen, so if no banner is ready yet, a load hook or
    // OnNetworkStarted can still show it later. When ads are removed the wish is left unchanged.
    BannerStatus = true;
    AdNetworkAppLovin* applovin = RequireApplovin("ShowBanner");
    // AdMob is asked only when MAX is missing or has no banner to show.
    if (applovin && applovin->HasBanner()) {
        applovin->ShowBanner();
    } else if (AdNetworkAdmob* admob = RequireAdmob("ShowBanner")) {
        admob->ShowBanner();
    }
}

void AdsManager::HideBanner() {
    // Clearing the wish keeps a banner that loads later from appearing. Both adapters are then
    // told, since either may own the view on screen. AdsRemoved is not checked, so hiding still
    // works once ads are removed.
    BannerStatus = false;
    if (AdNetworkAppLovin* applovin = RequireApplovin("HideBanner")) applovin->HideBanner();
    if (AdNetworkAdmob* admob = RequireAdmob("HideBanner")) admob->HideBanner();
}

void AdsManager::DestroyBanner() {
    BannerStatus = false;
    if (AdNetworkAppLovin* applovin = RequireApplovin("DestroyBanner")) applovin->DestroyBanner();
    if (AdNetworkAdmob* admob = RequireAdmob("DestroyBanner")) admob->DestroyBanner();
}

void AdsManager::RepositionBanner(AdViewPosition pos, BannerWidth width) {
    // Going on with the same place and size would destroy a visible banner for no change.
    if (pos == BannerPos && width == BannerSize) return;
    BannerPos = pos;
    BannerSize = width;
    // The wish stays: the banner comes back at the new place with the next ShowBanner.
    if (AdNetworkAppLovin* applovin = RequireApplovin("RepositionBanner"))
        applovin->DestroyBanner();
    if (AdNetworkAdmob* admob = RequireAdmob("RepositionBanner")) admob->DestroyBanner();
}

void AdsManager::ShowMREC() {
    if (AdConstants::AdsRemoved()) return;
    MrecStatus = true;
    AdNetworkAppLovin* applovin = RequireApplovin("ShowMREC");
    if (applovin && applovin->HasMrecBanner()) {
        applovin->ShowMrecBanner();
    } else if (AdNetworkAdmob* admob = RequireAdmob("ShowMREC")) {
        admob->ShowMREC();
    }
}

void AdsManager::HideMREC() {
    MrecStatus = false;
    if (AdNetworkAppLovin* applovin = RequireApplovin("HideMREC")) applovin->HideMrecBanner();
    if (AdNetworkAdmob* admob = RequireAdmob("HideMREC")) admob->HideMREC();
}

void AdsManager::DestroyMREC() {
    MrecStatus = false;
    if (AdNetworkAppLovin* applovin = RequireApplovin("DestroyMREC")) applovin->DestroyMrec();
    if (AdNetworkAdmob* admob = RequireAdmob("DestroyMREC")) admob->DestroyMREC();
}

void AdsManager::RepositionMREC(AdViewPosition newPos) {
    if (newPos == MrecPos) return;
    MrecPos = newPos;
    // Unlike RepositionBanner, this goes through DestroyMREC and so clears MrecStatus: the MREC
    // stays away until ShowMREC is called again.
    DestroyMREC();
}

void AdsManager::HideAllBanners() {
    // The wishes must be copied first, because the two hide calls clear them. Calls do not nest: a
    // second one before the resume would save the cleared values.
    BannerWasActive = BannerStatus;
    MrecWasActive = MrecStatus;
    HideBanner();
    HideMREC();
}

void AdsManager::ResumeAllBanners() {
    // The saved wishes stay, so a later resume brings the same views back.
    if (BannerWasActive) ShowBanner();
    if (MrecWasActive) ShowMREC();
}

// Converted on each call, so it follows a change made by RepositionBanner.
MaxBannerPosition AdsManager::MaxBannerPos() const { return ToMaxBannerPosition(BannerPos); }

// --- interstitials --------------------------------------------------------------------------

void AdsManager::ShowInterstitial(const std::string& placementName) {
    AnalyticsManager::PlacementName() = placementName;
    // Drops any earlier reward, so closing this ad pays nothing and InterstitialType reports a
    // plain interstitial.
    OnRewardComplete = nullptr;
    ShowInterstitial();
}

void AdsManager::ShowInterstitial(std::function<void()> onReward,
                                  const std::string& placementName) {
    AnalyticsManager::PlacementName() = placementName;
    OnRewardComplete = std::move(onReward);
    // An interstitial that pays a reward skips the pacing: with the deadline at zero, the time
    // check in HasInterstitial passes at any game time above zero.
    InterstitialTimer = 0;
    ShowInterstitial();
}

void AdsManager::ShowInterstitial() {
    // HasInterstitial covers both readiness and the deadline, so an early request ends here
    // without moving the app-open timer.
    if (AdConstants::AdsRemoved() || !HasInterstitial()) return;
    // Closing a full-screen ad can bring the app back to the foreground, where OnAppForeground
    // tries an app-open ad; the new deadline holds that one back.
    PushAppOpenTimer();
    AdNetworkAppLovin* applovin = RequireApplovin("ShowInterstitial");
    if (applovin && applovin->HasInterstitial(true)) {
        applovin->ShowInterstitial();
        return;
    }
    AdNetworkAdmob* admob = RequireAdmob("ShowInterstitial");
    if (admob && admob->HasInterstitial(true)) admob->ShowInterstitial();
}

void AdsManager::ShowInterstitial_Static(const std::string& placementName) {
    AnalyticsManager::PlacementName() = placementName;
    if (AdConstants::AdsRemoved()) return;
    AdNetworkAdmob* admob = RequireAdmob("ShowInterstitial_Static");
    // The deadline is tested here because the shared HasInterstitial() would also say yes when
    // only MAX has an ad.
    if (GameTime() > InterstitialTimer && admob && admob->HasInterstitial(true)) {
        PushAppOpenTimer();
        admob->ShowInterstitial();
    }
}

void AdsManager::ShowInterstitial_Static(std::function<void()> onReward,
                                         const std::string& placementName) {
    AnalyticsManager::PlacementName() = placementName;
    OnRewardComplete = std::move(onReward);
    if (AdConstants::AdsRemoved()) return;
    AdNetworkAdmob* admob = RequireAdmob("ShowInterstitial_Static");
    // Ignores InterstitialTimer instead of zeroing it, so the deadline for later paced
    // interstitials stays in force.
    if (admob && admob->HasInterstitial(true)) {
        PushAppOpenTimer();
        admob->ShowInterstitial();
    }
}

bool AdsManager::HasInterstitial() const {
    AdNetworkAppLovin* applovin = Applovin.Get();
    AdNetworkAdmob* admob = Admob.Get();
    const bool ready =
        (applovin && applovin->HasInterstitial(false)) || (admob && admob->HasInterstitial(false));
    // The comparison is strict, so at exactly the deadline the answer is still no.
    return ready && GameTime() > InterstitialTimer;
}

bool AdsManager::ReadyForNextInterstitial() const { return GameTime() > InterstitialTimer; }

// A zero deadline lets the next paced interstitial through as soon as an ad is ready.
void AdsManager::ResetInterstitialTime() { InterstitialTimer = 0; }

void AdsManager::ExtendInterstitialTime() {}

AdFormat AdsManager::InterstitialType() const {
    // Depends on the pending reward, so it must be asked before InvokeReward clears it.
    return OnRewardComplete ? AdFormat::RewardedInt : AdFormat::Interstitial;
}

// --- rewarded ads ---------------------------------------------------------------------------

void AdsManager::ShowRewarded(std::function<void()> UserReward, const std::string& placementName) {
    if (!AdConstants::InternetAvailable()) {
        MobileToast::Show(kNoInternetToast, true);
        return;
    }
    // Copied, not moved, because the fallback at the end still needs the callback.
    OnRewardComplete = UserReward;
    AnalyticsManager::PlacementName() = placementName;
    AdNetworkAppLovin* applovin = RequireApplovin("ShowRewarded");
    if (applovin && applovin->HasRewarded(true)) {
        // The deadline moves only once an ad is known to be ready.
        PushAppOpenTimer();
        applovin->ShowRewardedAd();
        return;
    }
    AdNetworkAdmob* admob = RequireAdmob("ShowRewarded");
    if (admob && admob->HasRewarded(true)) {
        PushAppOpenTimer();
        admob->ShowRewardedAd();
        return;
    }
    // No rewarded ad anywhere: an interstitial stands in and pays when it closes.
    ShowInterstitial(std::move(UserReward), placementName);
}

void AdsManager::InvokeReward() {
    if (!OnRewardComplete) return;
    // Cleared before it runs, so a reward that starts a new rewarded request keeps that one.
    std::function<void()> reward = std::move(OnRewardComplete);
    // A moved-from std::function may still hold something, so it is emptied explicitly; otherwise
    // the same reward could be paid twice.
    OnRewardComplete = nullptr;
    reward();
}

bool AdsManager::HasRewarded() const {
    AdNetworkAppLovin* applovin = Applovin.Get();
    AdNetworkAdmob* admob = Admob.Get();
    return (applovin && applovin->HasRewarded(false)) || (admob && admob->HasRewarded(false));
}

// Also counts interstitials, because ShowRewarded falls back to one. InterstitialTimer is left
// out, since that fallback resets it to zero.
bool AdsManager::HasAnyRewarded() const {
    AdNetworkAppLovin* applovin = Applovin.Get();
    AdNetworkAdmob* admob = Admob.Get();
    return HasRewarded() || (applovin && applovin->HasInterstitial(false)) ||
           (admob && admob->HasInterstitial(false));
}

// --- app-open ads ---------------------------------------------------------------------------

void AdsManager::SetAppOpenAutoShow(bool value) {
    if (AdNetworkAdmob* admob = RequireAdmob("SetAppOpenAutoShow"))
        admob->ShowAppOpenOnLoad = value;
}

void AdsManager::OnAppStateChanged(sdk::admob::AppState state) {
    // The AdMob adapter's handler has crossed to the main thread already; a second trip
    // through the queue would put the return behind whatever the SDKs queued meanwhile.
    if (state == sdk::admob::AppState::Foreground) OnAppForeground();
}

void AdsManager::OnNetworkStarted() {
    // The start-up routine asks for the banner a few seconds in; a network that takes longer
    // to start would otherwise leave the wish unserved until the next full-screen close.
    if (AdConstants::AdsRemoved()) return;
    // Going through ShowBanner makes the choice between MAX and AdMob again, now that another
    // network may have an ad.
    if (BannerStatus) ShowBanner();
    if (MrecStatus) ShowMREC();
}

void AdsManager::OnAppForeground() {
    // A show whose events the SDK dropped in the background ends, and banners that the
    // system took off the screen while the app was away come back as wanted.
    if (AdNetworkAppLovin* applovin = Applovin.Get()) applovin->OnAppForeground();
    if (!AdConstants::AdsRemoved()) {
        if (BannerStatus) ShowBanner();
        if (MrecStatus) ShowMREC();
    }
    // Comes after the banners are restored and applies its own limits, so most quick returns to
    // the app show nothing more.
    ShowAppOpen();
}

void AdsManager::ShowAppOpen() {
    if (AdConstants::AdsRemoved() || IsForFamily) return;
    if (GameTime() <= AppOpenTimer) return;
    AdNetworkAdmob* admob = RequireAdmob("ShowAppOpen");
    if (!admob) return;
    // Moved before the request, so the delay starts again even if AdMob has nothing to show.
    PushAppOpenTimer();
    admob->ShowAppOpen();
}

void AdsManager::ExtendAppOpenTime() { PushAppOpenTimer(); }

void AdsManager::PushAppOpenTimer() {
    // With the game time at 100 and a delay of 30 the deadline is 130: a return to the app at 120
    // shows no app-open ad, one at 131 may.
    AppOpenTimer = GameTime() + static_cast<float>(NextAppOpenDelay);
}

// --- links ----------------------------------------------------------------------------------

void AdsManager::VisitPrivacyPolicy() {
    // Opening the link takes the player out of the app, and the new deadline keeps an app-open ad
    // from greeting the return.
    PushAppOpenTimer();
    if (PrivacyPolicy.empty()) {
        MobileToast::Show(kNoPolicyToast, false);
        return;
    }
    LinkOpener::Open(PrivacyPolicy, "AdsManager, VisitPrivacyPolicy");
}

std::string AdsManager::RateUsLink() const {
    // The package identifier is appended directly, so the constant has to end exactly where the
    // identifier begins.
    return std::string(LinkOpener::kStoreWebPage) + engine().device().PackageIdentifier();
}

}  // namespace lh
