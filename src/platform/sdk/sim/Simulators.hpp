#pragma once
// Every SDK simulator built from one set of settings and a data directory, as the app (or a
// test) needs them: a scheduler, the shared ad service, AdMob, MAX, UMP, Firebase and
// GameAnalytics, and headless presenters where the desktop gives none.

#include <filesystem>
#include <memory>

#include "platform/sdk/sim/AdMobSim.hpp"
#include "platform/sdk/sim/AdService.hpp"
#include "platform/sdk/sim/BannerPresenter.hpp"
#include "platform/sdk/sim/ConsentFormPresenter.hpp"
#include "platform/sdk/sim/FirebaseSim.hpp"
#include "platform/sdk/sim/FullScreenPresenter.hpp"
#include "platform/sdk/sim/GameAnalyticsSim.hpp"
#include "platform/sdk/sim/ManualScheduler.hpp"
#include "platform/sdk/sim/MaxSim.hpp"
#include "platform/sdk/sim/SimScheduler.hpp"
#include "platform/sdk/sim/SimSettings.hpp"
#include "platform/sdk/sim/UmpSim.hpp"

namespace lh::sdk::sim {

/// The desktop back-end's presenters; a null one is replaced by the headless presenter, which
/// answers by the settings.
struct SimPresenters {
    FullScreenPresenter* fullScreen = nullptr;    ///< interstitial, rewarded, app-open ads
    BannerPresenter* banners = nullptr;           ///< banner and MREC placeholders
    ConsentFormPresenter* consentForm = nullptr;  ///< the consent form
};

/// Owns the simulators. Destroying it stops every callback and joins the simulator thread;
/// it must not be destroyed from inside a callback. The given presenters must outlive it.
class Simulators {
public:
    /// Real-time simulators (AdMob's and MAX's events each on a thread of their own), or with
    /// `manual` a ManualScheduler that the test drives.
    Simulators(const SimSettings& settings, const std::filesystem::path& dataDir,
               SimPresenters presenters = {}, bool manual = false);
    /// Stops the scheduler, then the simulators; not copyable.
    ~Simulators();
    Simulators(const Simulators&) = delete;
    Simulators& operator=(const Simulators&) = delete;

    /// The simulators, which the kit uses through their SDK interfaces.
    AdMobSim& AdMob() { return *m_admob; }
    MaxSim& Max() { return *m_max; }
    UmpSim& Ump() { return *m_ump; }
    FirebaseSim& Firebase() { return *m_firebase; }
    GameAnalyticsSim& GameAnalytics() { return *m_gameAnalytics; }
    AdService& Ads() { return *m_ads; }
    SimScheduler& Scheduler() { return *m_scheduler; }
    /// The test's scheduler, or null in real time.
    ManualScheduler* Manual() { return m_manual; }

    /// Switches the network off or on for every simulator (loads fail with a network error).
    void SetOffline(bool offline);

private:
    std::unique_ptr<SimScheduler> m_scheduler;
    // In real time each ad network raises its events on a thread of its own, as the real SDKs
    // do; with a manual clock everything waits in the one scheduler the caller releases.
    std::unique_ptr<SimScheduler> m_admobScheduler;
    std::unique_ptr<SimScheduler> m_maxScheduler;
    ManualScheduler* m_manual = nullptr;
    std::unique_ptr<FullScreenPresenter> m_headlessFullScreen;
    std::unique_ptr<BannerPresenter> m_headlessBanners;
    std::unique_ptr<ConsentFormPresenter> m_headlessConsentForm;
    std::unique_ptr<AdService> m_ads;
    std::unique_ptr<AdMobSim> m_admob;
    std::unique_ptr<MaxSim> m_max;
    std::unique_ptr<UmpSim> m_ump;
    std::unique_ptr<FirebaseSim> m_firebase;
    std::unique_ptr<GameAnalyticsSim> m_gameAnalytics;
};

}  // namespace lh::sdk::sim
