// The kit against the faults known from real ad SDKs and their plugins, one row each: whatever
// the SDKs do, a watched ad pays exactly once, an impression is reported exactly once, the game
// goes on, and the kit keeps nothing per ad it showed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/ConsentManager.hpp"
#include "ads/ThreadDispatcher.hpp"

namespace lh {
namespace {

using sdk::admob::AppState;
using sdk::sim::AdFormatSettings;
using sdk::sim::SimFormat;
using sdk::sim::SimNetwork;
using sdk::sim::SimSettings;
using test::KitWorld;
using test::WorldOptions;

// What a row's play brought, counted on the main thread.
struct Tally {
    int rewards = 0;
    int expectedRewards = 0;  // watched ads whose SDK sends a reward
    bool rewardOffMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();

    // The callback points back at this tally, so every reward handed out during a row adds to the
    // same count, and a reward paid twice shows up as one too many.
    std::function<void()> Reward() {
        return [this] {
            ++rewards;
            if (std::this_thread::get_id() != mainThread) rewardOffMainThread = true;
        };
    }
};

// Full-screen shows that began (each posts one "opened" event, duplicates aside).
int ShowsBegun(const KitWorld& world, const std::string& format = "") {
    int n = 0;
    // A description such as "AdMob rewarded 'unit' opened" counts for the format "rewarded". The
    // space before and the quote after the format make it match as a whole word, and an empty
    // format counts every show.
    for (const auto& r : world.ReleasedCallbacks())
        if (r.description.ends_with("' opened") &&
            (format.empty() || r.description.find(" " + format + " '") != std::string::npos))
            ++n;
    return n;
}

// Revenue reports of full-screen impressions.
int FullScreenReports(const KitWorld& world) {
    int n = 0;
    for (const auto& e : world.Impressions()) {
        const std::string format = e.Text("ad_format");
        // The comparison adds one or zero: "Admob_Interstitial" adds one, "Applovin_Banner" adds
        // nothing. Banner-type views refresh by themselves and would upset the comparison with the
        // number of shows.
        n += format.find("Banner") == std::string::npos && format.find("MREC") == std::string::npos;
    }
    return n;
}

// Watches one rewarded ad through the manager and lets it end.
void WatchRewarded(KitWorld& world, Tally& tally, bool paysReward = true) {
    world.Manager().ShowRewarded(tally.Reward(), "Rewarded_Ad");
    // With paysReward false the ad is still shown, but the row's final check then expects no
    // reward for it.
    if (paysReward) ++tally.expectedRewards;
    world.Run(16);  // longer than any rewarded ad with its late events
}

// The address sanitizer holds freed memory in quarantine (256 MB by default), so resident
// memory grows under it whatever the code does; handler and lingering-ad counts still hold.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryIsMeaningful = false;
#else
constexpr bool kResidentMemoryIsMeaningful = true;
#endif

// The second field of statm is the resident size in pages. With 4096-byte pages, 500 pages give
// 500 * 4 = 2000 kB. If the file cannot be read, the result is zero.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Both networks get the same fault, so a row holds whichever of them serves the ad.
void BothRewarded(SimSettings& s, const std::function<void(AdFormatSettings&)>& tune) {
    tune(s.admob.rewarded);
    tune(s.max.rewarded);
}

// tune changes the simulators' settings for the row, and play runs once the kit has started. Play
// has to raise expectedRewards for each reward that is due, because the test compares the totals
// after it returns.
struct FaultRow {
    const char* name;
    std::function<void(SimSettings&)> tune;
    std::function<void(KitWorld&, Tally&)> play;
};

void Notify(KitWorld& world, AppState state) {
    // The event is raised on an SDK thread and the kit handles it on the main thread, so callers
    // run some frames before they look at the kit's reaction.
    KitWorld::OnSdkThread([&] { world.sims->AdMob().NotifyAppState(state); });
}

const FaultRow kRows[] = {
    {"callbacks off the main thread, both networks interleaved",
     [](SimSettings& s) { s.max.rewarded.fillRate = 0.5; },
     [](KitWorld& world, Tally& tally) {
         // MAX fills only about half of its requests here, which leaves the others to AdMob, so
         // one run can mix callbacks of both.
         for (int i = 0; i < 4; ++i) WatchRewarded(world, tally);
         EXPECT_FALSE(tally.rewardOffMainThread);
     }},
    {"reward never fires",
     [](SimSettings& s) { BothRewarded(s, [](auto& f) { f.faults.rewardNever = 1; }); },
     [](KitWorld& world, Tally& tally) {
         // The second request shows that a reward that never came does not block the next ad.
         WatchRewarded(world, tally, false);
         WatchRewarded(world, tally, false);
         EXPECT_EQ(ShowsBegun(world, "rewarded"), 2) << "the game asks again and is served";
     }},
    {"reward three seconds after the close",
     [](SimSettings& s) {
         // The reward comes three seconds after the ad has closed, so the kit must still hold the
         // game's callback then. The 16 seconds in WatchRewarded cover that gap.
         BothRewarded(s, [](auto& f) { f.faults.rewardAfterClose = 1, f.rewardGap = 3; });
         s.max.rewarded.fillRate = 0.5;
     },
     [](KitWorld& world, Tally& tally) {
         for (int i = 0; i < 3; ++i) WatchRewarded(world, tally);
     }},
    {"no callbacks after backgrounding during a rewarded ad",
     [](SimSettings& s) { BothRewarded(s, [](auto& f) { f.faults.lostOnBackground = 1; }); },
     [](KitWorld& world, Tally& tally) {
         world.Manager().ShowBanner();
         // Called directly because the app has to go to the background three seconds into the ad.
         // The expected count is not raised: this ad loses its callbacks and must pay nothing,
         // then or later.
         world.Manager().ShowRewarded(tally.Reward(), "Rewarded_Ad");
         world.Run(3);
         Notify(world, AppState::Background);
         world.Run(1);
         Notify(world, AppState::Foreground);
         world.Run(16);
         EXPECT_GE(world.banners.VisibleViews().size(), 1u) << "the banner is back";
         WatchRewarded(world, tally);  // the next one is served and pays
         EXPECT_EQ(ShowsBegun(world, "rewarded"), 2);
     }},
    {"app-state event right after an interstitial",
     [](SimSettings& s) { s.admob.interstitial.showDuration = s.max.interstitial.showDuration = 8; },
     [](KitWorld& world, Tally&) {
         world.Manager().ShowInterstitial("Level_End");
         // Eight seconds of ad outlast the quiet time counted from the show. Only a quiet time
         // started again at the close can hold back the app-open ad in the check below.
         world.Run(8.5f);  // the ad's screen closes and the app "returns" from it
         Notify(world, AppState::Background);
         Notify(world, AppState::Foreground);
         world.Run(2);
         EXPECT_EQ(ShowsBegun(world, "appOpen"), 0) << "no app-open ad at once";
         world.Run(5);
         Notify(world, AppState::Background);
         Notify(world, AppState::Foreground);
         world.Run(2);
         EXPECT_EQ(ShowsBegun(world, "appOpen"), 1) << "after the quiet time it shows";
         // Lets the app-open ad finish, so that its impression is in before shows and reports are
         // compared.
         world.Run(8);
     }},
    {"banner reappearing after hide",
     [](SimSettings& s) {
         for (auto* f : {&s.admob.banner, &s.max.banner}) {
             f->faults.showWhenHidden = 1;
             // A refresh every five seconds gives about four chances in the 20 seconds below for
             // the SDK to bring the hidden banner back.
             f->refreshInterval = 5;
         }
     },
     [](KitWorld& world, Tally&) {
         world.Manager().ShowBanner();
         world.Run(3);
         world.Manager().HideBanner();
         world.Run(20);  // several refreshes
         EXPECT_EQ(world.banners.VisibleViews().size(), 0u);
     }},
    {"banner lost on focus change",
     [](SimSettings& s) {
         s.admob.banner.faults.lostOnBackground = s.max.banner.faults.lostOnBackground = 1;
     },
     [](KitWorld& world, Tally&) {
         world.Manager().ShowBanner();
         world.Run(3);
         ASSERT_GE(world.banners.VisibleViews().size(), 1u);
         Notify(world, AppState::Background);
         // Checked before any frame runs: the SDK itself has dropped the views. The later check
         // therefore proves that the kit restored them.
         EXPECT_EQ(world.banners.VisibleViews().size(), 0u);
         world.Run(1);
         world.Manager().ExtendAppOpenTime();  // no app-open ad to bring the banners back
         Notify(world, AppState::Foreground);
         world.Run(1);
         EXPECT_GE(world.banners.VisibleViews().size(), 1u);
     }},
    {"consent form requested before the consent information update",
     [](SimSettings&) {},
     [](KitWorld& world, Tally& tally) {
         // Atomic because the SDK may answer on a thread of its own while the test reads the flag.
         std::atomic<bool> refused{false};
         world.sims->Ump().LoadConsentForm(
             [&](std::shared_ptr<sdk::ump::ConsentForm> form, std::optional<sdk::ump::FormError>) {
                 refused = form == nullptr;
             });
         world.Run(1);
         EXPECT_TRUE(refused) << "the SDK refuses a form before the update";
         std::atomic<bool> completed{false};
         // After the refused direct request the kit's own consent path must still report
         // completion, and ads must still be served afterwards.
         ConsentManager::GatherConsent(false, false,
                                       [&](sdk::ump::ConsentStatus, std::string) { completed = true; });
         world.Run(5);
         EXPECT_TRUE(completed);
         WatchRewarded(world, tally);
     }},
    {"memory and handlers stay flat over 200 interstitials",
     [](SimSettings& s) {
         for (auto* f : {&s.admob.interstitial, &s.max.interstitial}) f->showDuration = 0.2;
         s.max.interstitial.fillRate = 0.5;
         // Some revenue events arrive after the close, so a closed ad cannot simply be dropped at
         // once without losing its report.
         s.admob.interstitial.faults.paidAfterClose = 0.3;
     },
     [](KitWorld& world, Tally&) {
         auto& max = world.sims->Max();
         // Sums the handlers on events that the kit listens to. A subscription made for each show
         // and never removed would raise the sum over the 200 rounds.
         auto handlers = [&] {
             return max.Interstitial.OnAdHiddenEvent.HandlerCount() +
                    max.Interstitial.OnAdRevenuePaidEvent.HandlerCount() +
                    max.Rewarded.OnAdReceivedRewardEvent.HandlerCount() +
                    world.sims->AdMob().AppStateChanged.HandlerCount();
         };
         const std::size_t handlersBefore = handlers();
         long residentAfterWarmUp = 0;
         for (int i = 0; i < 200; ++i) {
             world.Manager().ShowInterstitial("Level_End");
             world.Run(1.5f);
             // The baseline is taken after 21 shows, so one-time allocations do not count as
             // growth.
             if (i == 20) residentAfterWarmUp = ResidentKilobytes();
         }
         // Leaves room for ten requests that find no ad ready.
         EXPECT_GE(ShowsBegun(world, "interstitial"), 190);
         EXPECT_EQ(handlers(), handlersBefore);
         // The number of closed ads still held is bound by a constant and not by how many were
         // shown.
         EXPECT_LE(world.Admob().LingeringAdCount(), AdNetworkAdmob::kLingeringAds + 1);
         EXPECT_TRUE(ThreadDispatcher::adEventsQueueEmpty());
         if (kResidentMemoryIsMeaningful) {
             // 16 MB over the remaining 179 shows is about 91 kB for each, so an ad kept with
             // anything large would exceed it.
             EXPECT_LT(ResidentKilobytes() - residentAfterWarmUp, 16 * 1024) << "kB";
         }
     }},
    {"init that takes long",
     [](SimSettings& s) { s.admob.initLatency = s.max.initLatency = 30; },
     [](KitWorld& world, Tally& tally) {
         const float before = world.engine->time().time;
         // No reward is expected for this request, so the tally stays as it is. If its callback
         // were paid later along with the watched ad's, the final count would be two instead of
         // one.
         world.Manager().ShowRewarded(tally.Reward(), "Rewarded_Ad");  // nothing to show yet
         world.Run(30);
         EXPECT_NEAR(world.engine->time().time - before, 30, 0.1) << "no frame waited";
         EXPECT_EQ(ShowsBegun(world), 0);
         world.Run(5);
         EXPECT_GE(world.banners.VisibleViews().size(), 1u) << "the banner asked for early";
         WatchRewarded(world, tally);
     }},
    {"duplicate events, and the kit built again by later scenes",
     [](SimSettings& s) {
         for (auto* f : {&s.admob.rewarded, &s.max.rewarded, &s.admob.interstitial,
                         &s.max.interstitial})
             f->faults.duplicateEvents = 1;
         s.max.rewarded.fillRate = 0.5;
     },
     [](KitWorld& world, Tally& tally) {
         auto& max = world.sims->Max();
         // Taken after the first kit has subscribed. The three copies added below must leave the
         // count unchanged, or one reward event would be handled several times.
         const std::size_t rewardHandlers = max.Rewarded.OnAdReceivedRewardEvent.HandlerCount();
         for (int scene = 0; scene < 3; ++scene) {
             // A failed assertion leaves only this play function. The totals in the test below are
             // still checked.
             ASSERT_EQ(world.AddKit("AdsManager copy " + std::to_string(scene)), "");
             world.Run(1);
         }
         EXPECT_EQ(max.Rewarded.OnAdReceivedRewardEvent.HandlerCount(), rewardHandlers);
         EXPECT_EQ(world.sims->AdMob().AppStateChanged.HandlerCount(), 1u);
         for (int i = 0; i < 3; ++i) WatchRewarded(world, tally);
         world.Manager().ShowInterstitial("Level_End");
         world.Run(8);
     }},
};

TEST(AdsManagerFaults, AWatchedAdPaysOnceAndEachImpressionIsReportedOnceWhateverTheSdksDo) {
    for (const FaultRow& row : kRows) {
        SCOPED_TRACE(row.name);
        WorldOptions options;
        options.tune = [&row](SimSettings& s) {
            // Without jitter, loading times are fixed and the seconds the rows wait for hold. The
            // row's own tuning comes last, so it can override this.
            for (auto* f : {&s.admob.banner, &s.admob.mrec, &s.admob.interstitial,
                            &s.admob.rewarded, &s.admob.appOpen, &s.max.banner, &s.max.mrec,
                            &s.max.interstitial, &s.max.rewarded})
                f->loadJitter = 0;
            row.tune(s);
        };
        // Each row gets a world of its own, so faults, stored values and handlers do not carry
        // over.
        KitWorld world(std::move(options));
        world.StartKit();
        Tally tally;
        row.play(world, tally);
        world.Run(5);  // late events of the last ad
        EXPECT_EQ(tally.rewards, tally.expectedRewards);
        // A lost report makes the left side smaller and a doubled one makes it larger, so equality
        // rules out either alone.
        EXPECT_EQ(FullScreenReports(world), ShowsBegun(world));
    }
}

}  // namespace
}  // namespace lh
