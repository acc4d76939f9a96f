// Revenue end to end: every paid impression that the simulators raise, of every format and both
// networks, reaches the revenue report exactly once, with its format and placement.

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdsManagerTestWorld.hpp"

namespace lh {
namespace {

using test::KitWorld;
using test::WorldOptions;

// "network|ad_format|unit|placement" of a paid event as the simulator described it, with the
// placement the game gave for each full-screen format.
std::string ExpectedReport(const std::string& description) {
    const std::size_t space = description.find(' ');
    const std::size_t quote = description.find('\'');
    const std::string network = description.substr(0, space);
    const std::string format = description.substr(space + 1, quote - space - 2);
    const std::string unit =
        description.substr(quote + 1, description.find('\'', quote + 1) - quote - 1);
    const bool admob = network == "AdMob";
    const std::map<std::string, std::string> admobFormats = {{"banner", "Banner"},
                                                             {"mrec", "MREC"},
                                                             {"interstitial", "Interstitial"},
                                                             {"rewarded", "Rewarded"},
                                                             {"appOpen", "AppOpen"}};
    // The MAX MREC is a banner-type view and is reported as one (by its own unit id).
    const std::map<std::string, std::string> maxFormats = {{"banner", "Banner"},
                                                           {"mrec", "Banner"},
                                                           {"interstitial", "Interstitial"},
                                                           {"rewarded", "Rewarded"}};
    const std::string adFormat =
        admob ? "Admob_" + admobFormats.at(format) : "Applovin_" + maxFormats.at(format);
    std::string placement = "nothing";
    if (format == "interstitial") placement = "level_end";
    if (format == "rewarded") placement = "revive";
    return std::string(admob ? "Admob" : "AppLovin") + "|" + adFormat + "|" + unit + "|" +
           placement;
}

std::string ActualReport(const test::SentEvent& e) {
    const std::string unitName = e.Text("ad_unit_name");
    // The unit id is the last part; AdMob and MAX prefix it differently.
    std::string unit = unitName;
    for (const char* id : {"ca-app-pub-", "ledgehop-sim-"})
        if (std::size_t at = unitName.find(id); at != std::string::npos) unit = unitName.substr(at);
    const std::string placement =
        e.Text("ad_placement").empty() ? e.Text("no_placement") : e.Text("ad_placement");
    return e.Text("ad_platform") + "|" + e.Text("ad_format") + "|" + unit + "|" + placement;
}

TEST(AdsManagerRevenue, EveryPaidImpressionIsReportedOnceWithItsFormatAndPlacement) {
    struct Case {
        const char* name;
        bool maxFullScreen;
        std::vector<std::string> mustSee;
    };
    const Case cases[] = {
        {"MAX full-screen ads",
         true,
         {"Admob_Banner", "Applovin_Banner", "Applovin_Interstitial", "Applovin_Rewarded",
          "Admob_AppOpen"}},
        {"AdMob full-screen ads",
         false,
         {"Admob_MREC", "Admob_Interstitial", "Admob_Rewarded", "Admob_AppOpen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        options.tune = [&c](sdk::sim::SimSettings& s) {
            s.max.interstitial.fillRate = c.maxFullScreen;
            s.max.rewarded.fillRate = c.maxFullScreen;
        };
        KitWorld world(std::move(options));
        world.StartKit();
        AdsManager& ads = world.Manager();
        ads.ShowMREC();
        world.Run(35);  // one banner refresh: the MAX banner takes over
        ads.ShowInterstitial("Level_End");
        world.Run(7);
        ads.ShowRewarded([] {}, "Revive");
        world.Run(12);
        world.Run(6);  // past the quiet time of the rewarded ad
        KitWorld::OnSdkThread(
            [&] { world.sims->AdMob().NotifyAppState(sdk::admob::AppState::Foreground); });
        world.Run(7);

        std::vector<std::string> expected, actual;
        for (const auto& r : world.ReleasedCallbacks())
            if (r.effective && r.description.ends_with(" paid"))
                expected.push_back(ExpectedReport(r.description));
        for (const test::SentEvent& e : world.Impressions()) actual.push_back(ActualReport(e));
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);
        for (const std::string& format : c.mustSee)
            EXPECT_TRUE(std::any_of(actual.begin(), actual.end(), [&](const std::string& a) {
                return a.find("|" + format + "|") != std::string::npos;
            })) << format;
    }
}

}  // namespace
}  // namespace lh
