/*
 * Builds the simulators on one main scheduler, fills in missing presenters, and takes everything
 * down in a fixed order. The presenters and schedulers come first because the constructors after
 * them receive references to them; the ad service then comes before AdMob and MAX, which are both
 * built on it. Teardown runs the other way: schedulers stop, then the simulators go.
 */
#include "platform/sdk/sim/Simulators.hpp"

#include "platform/sdk/sim/HeadlessBannerPresenter.hpp"
#include "platform/sdk/sim/HeadlessConsentFormPresenter.hpp"
#include "platform/sdk/sim/HeadlessFullScreenPresenter.hpp"
#include "platform/sdk/sim/RealTimeScheduler.hpp"

namespace lh::sdk::sim {

Simulators::Simulators(const SimSettings& settings, const std::filesystem::path& dataDir,
                       SimPresenters presenters, bool manual) {
    if (manual) {
        auto scheduler = std::make_unique<ManualScheduler>();
        // The raw pointer is taken before the move, which leaves the local scheduler null;
        // m_scheduler stays the owner.
        m_manual = scheduler.get();
        m_scheduler = std::move(scheduler);
    } else {
        m_scheduler = std::make_unique<RealTimeScheduler>(settings.timeScale);
        m_admobScheduler = std::make_unique<RealTimeScheduler>(settings.timeScale);
        m_maxScheduler = std::make_unique<RealTimeScheduler>(settings.timeScale);
    }
    // The struct was passed by value, so filling its gaps leaves the caller's copy unchanged.
    if (!presenters.fullScreen) {
        m_headlessFullScreen = std::make_unique<HeadlessFullScreenPresenter>(
            *m_scheduler, settings.headless.watchToEnd);
        presenters.fullScreen = m_headlessFullScreen.get();
    }
    if (!presenters.banners) {
        m_headlessBanners = std::make_unique<HeadlessBannerPresenter>();
        presenters.banners = m_headlessBanners.get();
    }
    if (!presenters.consentForm) {
        m_headlessConsentForm = std::make_unique<HeadlessConsentFormPresenter>(
            *m_scheduler, settings.consent.formAnswer, settings.consent.formShowDuration);
        presenters.consentForm = m_headlessConsentForm.get();
    }
    // In manual mode both network pointers passed here are null.
    m_ads = std::make_unique<AdService>(
        settings, *m_scheduler, *presenters.fullScreen, *presenters.banners,
        AdService::NetworkSchedulers{m_admobScheduler.get(), m_maxScheduler.get()});
    m_ads->RecordLoadsTo(dataDir / AdService::kLoadRecordsFile);
    m_admob = std::make_unique<AdMobSim>(*m_ads);
    m_max = std::make_unique<MaxSim>(*m_ads);
    m_ump = std::make_unique<UmpSim>(settings.consent, settings.offline, dataDir, *m_scheduler,
                                     *presenters.consentForm);
    m_firebase = std::make_unique<FirebaseSim>(settings.firebase, dataDir, *m_scheduler);
    // Receives the MAX simulator's pointer, so it must be built after m_max and destroyed before
    // it.
    m_gameAnalytics = std::make_unique<GameAnalyticsSim>(settings.gameAnalytics, settings.offline,
                                                         dataDir, *m_scheduler, m_max.get());
}

Simulators::~Simulators() {
    // The thread stops first, so no callback runs while the simulators go, newest first.
    m_scheduler->Shutdown();
    // These two exist only in real time.
    if (m_admobScheduler) m_admobScheduler->Shutdown();
    if (m_maxScheduler) m_maxScheduler->Shutdown();
    m_gameAnalytics.reset();
    m_firebase.reset();
    m_ump.reset();
    m_max.reset();
    m_admob.reset();
    m_ads.reset();
}

void Simulators::SetOffline(bool offline) {
    // AdMob and MAX are built on this service and get no call of their own.
    m_ads->SetOffline(offline);
    m_ump->SetOffline(offline);
    m_gameAnalytics->SetOffline(offline);
}

}  // namespace lh::sdk::sim
