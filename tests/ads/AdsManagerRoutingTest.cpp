// Which network the ads manager asks: MAX first and AdMob second for banners, MRECs,
// interstitials and rewarded ads; the banner wishes across hide and resume; repositioning.

#include <gtest/gtest.h>

#include "ads/AdsManagerTestWorld.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using sdk::sim::SimNetwork;
using test::KitWorld;
using test::WorldOptions;

// Adding both networks lets a test ask only whether a format is on screen, whoever serves it. A
// sum of 1 also rules out both networks showing that format together.
int VisibleOfFormat(KitWorld& world, SimFormat format) {
    return world.Visible(SimNetwork::AdMob, format) + world.Visible(SimNetwork::Max, format);
}

TEST(AdsManagerRouting, BannerBeforeMaxStartedIsAdmobsUntilMaxStartsAndItsBannerLoads) {
    WorldOptions options;
    // The start-up routine asks MAX to initialize at 2 s of game time, so a latency of 5 s puts
    // its completion at 2 + 5 = 7 s.
    options.tune = [](sdk::sim::SimSettings& s) { s.max.initLatency = 5; };  // MAX ready at ~7 s
    KitWorld world(std::move(options));
    ASSERT_EQ(world.AddKit(), "");
    // Six seconds lie past the banner step at 3 s but short of MAX's start at 7 s, so only AdMob
    // can serve the wish.
    world.Run(6);
    EXPECT_TRUE(world.Manager().BannerStatus);
    EXPECT_EQ(world.Visible(SimNetwork::AdMob, SimFormat::Banner), 1);
    EXPECT_EQ(world.Visible(SimNetwork::Max, SimFormat::Banner), 0);

    // MAX starts at 7 s and, the banner being wanted, creates its own; once it loads the
    // fallback hook swaps the two.
    world.Run(1.2f);
    // The clock is at 7.2 s: MAX has started but its banner has not loaded, and the AdMob view has
    // to stay until then so that no gap shows.
    EXPECT_EQ(world.Visible(SimNetwork::AdMob, SimFormat::Banner), 1);  // still AdMob's
    world.Run(1);
    // At 8.2 s the swap must be complete on both sides; checking only the MAX view would miss an
    // AdMob banner left beside it.
    EXPECT_EQ(world.Visible(SimNetwork::AdMob, SimFormat::Banner), 0);
    EXPECT_EQ(world.Visible(SimNetwork::Max, SimFormat::Banner), 1);
}

TEST(AdsManagerRouting, AFailedMaxBannerHandsTheBannerBackToAdmob) {
    WorldOptions options;
    options.tune = [](sdk::sim::SimSettings& s) {
        s.max.initLatency = 5;
        // A fill rate of 0 makes each MAX banner request fail although MAX itself starts normally.
        s.max.banner.fillRate = 0;
    };
    KitWorld world(std::move(options));
    ASSERT_EQ(world.AddKit(), "");
    world.Run(7.5f);
    // At 7.5 s MAX has been up for half a second, so this wish arrives while MAX is started but
    // cannot fill it.
    world.Manager().ShowBanner();
    world.Run(1);
    EXPECT_EQ(world.Visible(SimNetwork::AdMob, SimFormat::Banner), 1);
    EXPECT_EQ(world.Visible(SimNetwork::Max, SimFormat::Banner), 0);
}

TEST(AdsManagerRouting, HideAndResumeFollowTheSavedWishes) {
    KitWorld world;
    world.StartKit();
    AdsManager& ads = world.Manager();
    // The start-up routine has already asked for a banner, so hiding it and asking for the MREC
    // leaves the two formats with opposite wishes.
    ads.HideBanner();
    ads.ShowMREC();
    world.Run(1);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Banner), 0);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 1);

    ads.HideAllBanners();
    world.Run(0.5f);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 0);
    // Hiding everything clears the status flag, yet the resume below brings the MREC back, so the
    // wish has to be kept apart from this flag.
    EXPECT_FALSE(ads.MrecStatus);

    ads.ResumeAllBanners();
    world.Run(1);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 1);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Banner), 0);  // it was not wanted
    EXPECT_FALSE(ads.BannerStatus);

    ads.HideMREC();  // the saved wishes stay: a second resume brings the MREC back again
    world.Run(0.5f);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 0);
    ads.ResumeAllBanners();
    world.Run(1);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 1);
}

TEST(AdsManagerRouting, RepositioningDestroysTheViewsOnlyForANewPlace) {
    KitWorld world;
    world.StartKit();
    AdsManager& ads = world.Manager();
    // Start-up leaves the banner on screen but the MREC has to be asked for; both must be visible
    // before a later count of 0 can prove that repositioning removed them.
    ads.ShowMREC();
    world.Run(1);
    ASSERT_EQ(VisibleOfFormat(world, SimFormat::Banner), 1);
    ASSERT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 1);

    ads.RepositionBanner(ads.BannerPos, ads.BannerSize);  // same place: nothing
    ads.RepositionMREC(ads.MrecPos);
    world.Run(0.5f);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Banner), 1);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 1);

    ads.RepositionBanner(AdViewPosition::Top, BannerWidth::Full);
    ads.RepositionMREC(AdViewPosition::TopRight);
    world.Run(0.5f);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Banner), 0);
    EXPECT_EQ(VisibleOfFormat(world, SimFormat::Mrec), 0);
    EXPECT_TRUE(ads.BannerStatus);  // the banner is still wanted ...
    EXPECT_FALSE(ads.MrecStatus);   // ... the MREC no longer
    // The banner position given above is translated into MAX's own enum, Top becoming TopCenter,
    // without waiting for the next show.
    EXPECT_EQ(ads.MaxBannerPos(), MaxBannerPosition::TopCenter);

    ads.ShowBanner();  // back, at the new place
    world.Run(1);
    auto views = world.banners.VisibleViews();
    // One view in total means the banner alone returned, since the MREC's wish was dropped by its
    // move. The assertion also guards the index below.
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].anchor, sdk::sim::ViewAnchor::TopCenter);
}

// Full-screen routing: which network's ad is paid for, by the revenue report it makes.
enum class Ask { Interstitial, Rewarded, StaticInterstitial };

struct FullScreenCase {
    const char* name;
    Ask ask;
    // Sets the fill rate of MAX interstitials and rewarded ads together; AdMob keeps its default
    // settings and stays able to fill.
    bool maxFills;
    const char* expectedPlatform;
};

TEST(AdsManagerRouting, FullScreenAdsAskMaxFirstAndAdmobSecond) {
    const FullScreenCase cases[] = {
        {"interstitial from MAX", Ask::Interstitial, true, "AppLovin"},
        {"interstitial from AdMob when MAX has none", Ask::Interstitial, false, "Admob"},
        {"rewarded from MAX", Ask::Rewarded, true, "AppLovin"},
        {"rewarded from AdMob when MAX has none", Ask::Rewarded, false, "Admob"},
        {"the static interstitial is AdMob's even with MAX ready", Ask::StaticInterstitial, true,
         "Admob"},
    };
    for (const FullScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        // Capturing the case by reference is sound because the array outlives the world built in
        // this iteration.
        options.tune = [&c](sdk::sim::SimSettings& s) {
            s.max.interstitial.fillRate = c.maxFills ? 1 : 0;
            s.max.rewarded.fillRate = c.maxFills ? 1 : 0;
        };
        KitWorld world(std::move(options));
        world.StartKit();
        AdsManager& ads = world.Manager();
        // Availability covers both networks: this holds even in the rows where MAX has nothing,
        // because AdMob's loaded ad counts.
        EXPECT_TRUE(ads.HasInterstitial());
        EXPECT_TRUE(ads.HasRewarded());
        // Start-up may already have reported banner impressions, so only events from this index
        // onwards belong to the ad shown below.
        const std::size_t before = world.Impressions().size();
        switch (c.ask) {
            case Ask::Interstitial: ads.ShowInterstitial("Level_End"); break;
            case Ask::Rewarded: ads.ShowRewarded([] {}, "Rewarded_Ad"); break;
            case Ask::StaticInterstitial: ads.ShowInterstitial_Static("Level_End"); break;
        }
        world.Run(7);
        const bool rewarded = c.ask == Ask::Rewarded;
        const std::vector<test::SentEvent> impressions = world.Impressions();
        std::vector<test::SentEvent> fullScreen;
        for (std::size_t i = before; i < impressions.size(); ++i) {
            const test::SentEvent& e = impressions[i];
            // Banners can report revenue during the same seven seconds. Comparing only the suffix
            // drops them and accepts either network's prefix; an event without the parameter
            // yields empty text and is skipped too.
            if (e.Text("ad_format").ends_with(rewarded ? "_Rewarded" : "_Interstitial"))
                fullScreen.push_back(e);
        }
        // Exactly one event shows that the ad was paid for and that the other network did not show
        // one as well.
        ASSERT_EQ(fullScreen.size(), 1u);
        EXPECT_EQ(fullScreen[0].Text("ad_platform"), c.expectedPlatform);
        // The placement is reported in lower case: "Level_End" passed to the show call arrives as
        // "level_end".
        EXPECT_EQ(fullScreen[0].Text("ad_placement"), rewarded ? "rewarded_ad" : "level_end");
    }
}

}  // namespace
}  // namespace lh
