/*
 * Lets buttons raise the platform's overlays through the presenters held in the engine's
 * PresenterSet, and tells the user what came of it. A null presenter leads to a message instead of
 * an overlay. Ads and the consent form answer later through callbacks, possibly on another thread,
 * so these only append a text and a coin count to a queue under its mutex. Update empties that
 * queue once a frame, shows the texts and pays the coins.
 */
#include "app/OverlayShowcase.hpp"

#include "app/PresenterSet.hpp"
#include "app/ShowcasePlayer.hpp"
#include "platform/core/Log.hpp"
#include "platform/java/ToastPresenter.hpp"
#include "platform/java/WifiPickerPresenter.hpp"

namespace lh {

namespace {
using namespace sdk::sim;
// The ids differ so that both placeholders can show at once, and the id that shows a view must be
// the one that removes it.
constexpr std::uint64_t kBannerId = 9001, kMrecId = 9002;  // apart from the simulators' ids
}  // namespace

// The quoted names are independent of the C++ ones: renaming a method here does not rename what
// the registry knows it by.
void OverlayShowcase::Register(TypeRegistry& registry) {
    registry.Register<OverlayShowcase>("OverlayShowcase")
        .Field("player", &OverlayShowcase::player)
        .Method("ToastShort", &OverlayShowcase::ToastShort)
        .Method("ToastLong", &OverlayShowcase::ToastLong)
        .Method("Banner", &OverlayShowcase::Banner)
        .Method("Mrec", &OverlayShowcase::Mrec)
        .Method("Interstitial", &OverlayShowcase::Interstitial)
        .Method("Rewarded", &OverlayShowcase::Rewarded)
        .Method("AppOpen", &OverlayShowcase::AppOpen)
        .Method("ConsentForm", &OverlayShowcase::ConsentForm)
        .Method("WifiPicker", &OverlayShowcase::WifiPicker);
}

// Without a toast presenter the text goes to the debug log, so the "No ... in this run" messages
// still leave a trace in a headless run.
void OverlayShowcase::Say(const std::string& text, bool isLong) {
    if (auto* toasts = engine().Service<PresenterSet>().presenters.toasts)
        toasts->Show(text, isLong);
    else
        Log::Debug("showcase: " + text);
}

void OverlayShowcase::ToastShort() { Say("A short toast"); }
void OverlayShowcase::ToastLong() { Say("A long toast stays on the screen a little longer", true); }

void OverlayShowcase::Banner() {
    BannerPresenter* banners = engine().Service<PresenterSet>().presenters.sim.banners;
    if (!banners) return Say("No banner view in this run");
    // Flipped after the null check, so a press in a run without banners does not count as showing
    // one. The first press shows the view, the second removes it, the third shows it again.
    m_banner = !m_banner;
    if (!m_banner) return banners->RemoveView(kBannerId);
    banners->ShowView({kBannerId, SimNetwork::AdMob, SimFormat::Banner,
                       "ca-app-pub-3940256099942544/6300978111", ViewAnchor::BottomCenter, 320, 50,
                       "Showcase banner"});
}

void OverlayShowcase::Mrec() {
    BannerPresenter* banners = engine().Service<PresenterSet>().presenters.sim.banners;
    if (!banners) return Say("No MREC view in this run");
    // Has its own flag, so it toggles independently of the banner.
    m_mrec = !m_mrec;
    if (!m_mrec) return banners->RemoveView(kMrecId);
    banners->ShowView({kMrecId, SimNetwork::Max, SimFormat::Mrec, "max-mrec-showcase",
                       ViewAnchor::CenterRight, 300, 250, "Showcase MREC"});
}

// `format` is a SimFormat value passed as an int, because the header names no simulator type. A
// network other than "MAX" is treated as AdMob.
void OverlayShowcase::FullScreen(int format, const char* network, const char* unit,
                                 double seconds) {
    FullScreenPresenter* presenter = engine().Service<PresenterSet>().presenters.sim.fullScreen;
    if (!presenter) return Say("No full-screen ads in this run");
    FullScreenAdRequest request;
    request.format = static_cast<SimFormat>(format);
    request.network = std::string(network) == "MAX" ? SimNetwork::Max : SimNetwork::AdMob;
    request.servedBy = request.network == SimNetwork::Max ? "AppLovin" : "";
    request.adUnitId = unit;
    request.showDuration = seconds;
    request.rewarded = request.format == SimFormat::Rewarded;
    // Copied out because `request` is a local and may be gone by the time the ad closes.
    bool rewarded = request.rewarded;
    // The callback holds neither `this` nor a strong reference. Once the behaviour is destroyed,
    // lock() gives null and the answer is dropped.
    std::weak_ptr<Answers> answers = m_answers;
    presenter->Present(request, [answers, rewarded](FullScreenOutcome outcome) {
        auto a = answers.lock();
        if (!a) return;
        std::lock_guard lock(a->mutex);
        // Only a rewarded ad watched to the end queues coins (kReward, 50); an interstitial or
        // app-open ad queues 0 however it closed.
        if (!rewarded)
            a->items.emplace_back("Ad closed", 0);
        else if (outcome.watchedToEnd)
            a->items.emplace_back("Reward paid: +" + std::to_string(kReward) + " coins", kReward);
        else
            a->items.emplace_back("Skipped before the end: no reward", 0);
    });
}

void OverlayShowcase::Interstitial() {
    FullScreen(static_cast<int>(SimFormat::Interstitial), "AdMob",
               "ca-app-pub-3940256099942544/1033173712", 4);
}

void OverlayShowcase::Rewarded() {
    FullScreen(static_cast<int>(SimFormat::Rewarded), "MAX", "max-rewarded-showcase", 5);
}

void OverlayShowcase::AppOpen() {
    FullScreen(static_cast<int>(SimFormat::AppOpen), "AdMob",
               "ca-app-pub-3940256099942544/9257395921", 3);
}

// Answers the same way as FullScreen, with 0 coins. An answer that is neither consent nor refusal
// is reported as a form closed without a choice.
void OverlayShowcase::ConsentForm() {
    ConsentFormPresenter* presenter = engine().Service<PresenterSet>().presenters.sim.consentForm;
    if (!presenter) return Say("No consent form in this run");
    std::weak_ptr<Answers> answers = m_answers;
    presenter->Present([answers](ConsentFormAnswer answer) {
        auto a = answers.lock();
        if (!a) return;
        std::lock_guard lock(a->mutex);
        a->items.emplace_back(answer == ConsentFormAnswer::Consent ? "Consent given"
                              : answer == ConsentFormAnswer::DoNotConsent
                                  ? "Consent refused"
                                  : "Form closed, no choice",
                              0);
    });
}

void OverlayShowcase::WifiPicker() {
    if (auto* picker = engine().Service<PresenterSet>().presenters.wifiPicker)
        picker->Open();
    else
        Say("No Wi-Fi picker in this run");
}

void OverlayShowcase::Update() {
    std::vector<std::pair<std::string, int>> items;
    {
        std::lock_guard lock(m_answers->mutex);
        // Swapping takes the whole queue and leaves an empty one, so the lock is held briefly.
        // Toasts and coins are then handled unlocked, and a callback on another thread need not
        // wait for them.
        items.swap(m_answers->items);
    }
    for (auto& [text, coins] : items) {
        Say(text);
        // The toast appears even when no player is set; in that case the coins are not paid to
        // anyone.
        if (ShowcasePlayer* p = player.Get(); p && coins) p->AddCoins(coins);
    }
}

}  // namespace lh
