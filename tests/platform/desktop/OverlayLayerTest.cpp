/*
 * Drives the desktop overlays (full-screen ads, consent form, Wi-Fi picker, toasts and banners)
 * without a window. Requests go into a queue and show at the next Update, which also advances the
 * clock; pointer and key calls return whether an overlay took the input. Tests therefore follow
 * one path: request, update, find a button by its id, click its centre, then look at the answers
 * the callbacks collected. An Update of 0 seconds takes in requests without letting time pass. The
 * last test checks the conversion between dp and pixels alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "platform/desktop/BannerOverlay.hpp"
#include "platform/desktop/DesktopFullScreenPresenter.hpp"
#include "platform/desktop/DesktopToastPresenter.hpp"
#include "platform/desktop/OverlayLayer.hpp"

namespace lh::desktop {
namespace {

using sdk::sim::ConsentFormAnswer;
using sdk::sim::FullScreenAdRequest;
using sdk::sim::FullScreenOutcome;
using sdk::sim::SimFormat;
using Kind = OverlayLayer::ModalKind;

// Pixels, with y up from the bottom edge. The height counts as 480 dp, so here 1 dp is 1.5 pixels.
constexpr Vector2 kScreen{1280, 720};

FullScreenAdRequest Ad(SimFormat format, double seconds) {
    FullScreenAdRequest r;
    r.format = format;
    r.rewarded = format == SimFormat::Rewarded;
    r.adUnitId = "unit";
    r.showDuration = seconds;
    return r;
}

// Empty when the open overlay has no such button, which some tests check for in itself. A test
// that dereferences the result at once relies on the button being there.
std::optional<Rect> ButtonRect(const OverlayLayer& layer, const std::string& id) {
    for (auto& [name, rect] : layer.ModalButtons())
        if (name == id) return rect;
    return std::nullopt;
}

void Click(OverlayLayer& layer, const Rect& r) {
    EXPECT_TRUE(layer.PointerDown(r.center()));
    EXPECT_TRUE(layer.PointerUp(r.center()));
}

/// Advances real time in frames of 1/60 s.
void Wait(OverlayLayer& layer, double seconds) {
    // The small margin absorbs rounding: 2.5 s is 150 frames, and a sum that lands a hair below
    // 2.5 must not add a 151st.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) layer.Update(1.0 / 60, kScreen);
}

// Keeps one entry per answer in the order they came, so a missing, doubled or misplaced answer
// shows in one comparison. The callback holds a pointer to this object, which must stay in place
// while an answer can still come.
struct Outcomes {
    std::vector<bool> watched;
    std::function<void(FullScreenOutcome)> Callback() {
        return [this](FullScreenOutcome o) { watched.push_back(o.watchedToEnd); };
    }
};

TEST(OverlayLayer, RequestsFromOtherThreadsShowAtTheNextUpdate) {
    OverlayLayer layer;
    DesktopToastPresenter toasts(layer);
    DesktopFullScreenPresenter ads(layer);
    Outcomes outcomes;
    std::thread sdk([&] {
        toasts.Show("No internet", false);
        ads.Present(Ad(SimFormat::Interstitial, 1), outcomes.Callback());
    });
    // After the join both requests have surely been made, so the check below proves that they wait
    // for Update and are not merely late.
    sdk.join();
    EXPECT_EQ(layer.modal(), Kind::None) << "nothing changes off the main thread";
    layer.Update(0, kScreen);
    EXPECT_EQ(layer.CurrentToast(), "No internet");
    EXPECT_EQ(layer.modal(), Kind::FullScreenAd);
}

TEST(OverlayLayer, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
    OverlayLayer layer;
    Outcomes outcomes;
    // Skipped halfway through.
    layer.PresentFullScreen(Ad(SimFormat::Rewarded, 5), outcomes.Callback());
    Wait(layer, 2.5);
    EXPECT_FALSE(ButtonRect(layer, "close")) << "no close button before the end";
    auto skip = ButtonRect(layer, "skip");
    ASSERT_TRUE(skip);
    Click(layer, *skip);
    // Watched to the end, then closed.
    layer.PresentFullScreen(Ad(SimFormat::Rewarded, 5), outcomes.Callback());
    // 0.05 s over the ad's length, so rounding in the summed frames cannot leave it short of its
    // end.
    Wait(layer, 5.05);
    EXPECT_FALSE(ButtonRect(layer, "skip"));
    auto close = ButtonRect(layer, "close");
    ASSERT_TRUE(close);
    Click(layer, *close);
    // One answer per ad: false for the skipped one, true for the one closed after its end.
    EXPECT_EQ(outcomes.watched, (std::vector<bool>{false, true}));
    layer.Update(0, kScreen);
    EXPECT_EQ(layer.modal(), Kind::None);
}

TEST(OverlayLayer, AnInterstitialClosesOnlyOnceItsTimeIsOver) {
    OverlayLayer layer;
    Outcomes outcomes;
    layer.PresentFullScreen(Ad(SimFormat::Interstitial, 3), outcomes.Callback());
    Wait(layer, 1);
    EXPECT_TRUE(layer.Back()) << "the back key is taken by the ad";
    EXPECT_TRUE(layer.Confirm());
    EXPECT_TRUE(outcomes.watched.empty()) << "but does not close it early";
    // Brings the total to 3.05 s, just past the ad's 3 s; the same back key that did nothing at 1
    // s now closes it.
    Wait(layer, 2.05);
    EXPECT_TRUE(layer.Back());
    EXPECT_EQ(outcomes.watched, (std::vector<bool>{true}));
}

TEST(OverlayLayer, ModalOverlaysWaitInLineAndTakeThePointerFromTheGame) {
    OverlayLayer layer;
    Outcomes outcomes;
    std::vector<ConsentFormAnswer> answers;
    layer.PresentFullScreen(Ad(SimFormat::AppOpen, 0.5), outcomes.Callback());
    layer.PresentConsentForm([&](ConsentFormAnswer a) { answers.push_back(a); });
    layer.OpenWifiPicker();
    layer.Update(0, kScreen);
    EXPECT_EQ(layer.modal(), Kind::FullScreenAd);
    // The open ad is not counted, only the consent form and the picker behind it.
    EXPECT_EQ(layer.ModalsWaiting(), 2u);
    EXPECT_TRUE(layer.PointerDown({5, 5})) << "a press anywhere belongs to the ad";
    EXPECT_TRUE(layer.PointerUp({5, 5}));
    Wait(layer, 0.6);
    Click(layer, *ButtonRect(layer, "close"));
    // The next overlay in line is looked for after an update, so one follows each closing click.
    layer.Update(0, kScreen);
    EXPECT_EQ(layer.modal(), Kind::ConsentForm);
    Click(layer, *ButtonRect(layer, "refuse"));
    layer.Update(0, kScreen);
    EXPECT_EQ(layer.modal(), Kind::WifiPicker);
    Click(layer, *ButtonRect(layer, "done"));
    layer.Update(0, kScreen);
    EXPECT_EQ(layer.modal(), Kind::None);
    EXPECT_FALSE(layer.PointerDown({5, 5})) << "with nothing open the game gets the pointer";
    EXPECT_FALSE(layer.PointerUp({5, 5}));
    EXPECT_EQ(outcomes.watched, (std::vector<bool>{true}));
    EXPECT_EQ(answers, (std::vector<ConsentFormAnswer>{ConsentFormAnswer::DoNotConsent}));
}

TEST(OverlayLayer, ConsentFormAnswersEachWay) {
    struct Case {
        const char* button;  // null: the back key
        ConsentFormAnswer expected;
    };
    const Case cases[] = {{"consent", ConsentFormAnswer::Consent},
                          {"refuse", ConsentFormAnswer::DoNotConsent},
                          {"close", ConsentFormAnswer::Close},
                          {nullptr, ConsentFormAnswer::Close}};
    for (const Case& c : cases) {
        OverlayLayer layer;
        std::vector<ConsentFormAnswer> answers;
        layer.PresentConsentForm([&](ConsentFormAnswer a) { answers.push_back(a); });
        layer.Update(0, kScreen);
        // Both ways out run on a fresh layer, so an answer cannot carry over from the case before.
        if (c.button)
            Click(layer, *ButtonRect(layer, c.button));
        else
            layer.Back();
        // No update comes between, so the form must already refuse further answers in the frame in
        // which it was answered.
        layer.Back();  // a second answer must not come
        EXPECT_EQ(answers, (std::vector<ConsentFormAnswer>{c.expected}))
            << (c.button ? c.button : "back");
    }
}

TEST(OverlayLayer, CloseAllAnswersEveryCallerOnce) {
    OverlayLayer layer;
    Outcomes outcomes;
    std::vector<ConsentFormAnswer> answers;
    layer.PresentFullScreen(Ad(SimFormat::Rewarded, 5), outcomes.Callback());
    layer.PresentConsentForm([&](ConsentFormAnswer a) { answers.push_back(a); });
    // Takes in the first two requests: the ad opens and the form waits behind it. With the ad
    // requested below, CloseAll meets an open overlay, a waiting one and one not yet taken in.
    layer.Update(1, kScreen);
    layer.PresentFullScreen(Ad(SimFormat::Interstitial, 5), outcomes.Callback());  // not taken yet
    layer.CloseAll();
    // The second call finds nothing left to answer, so the counts below stay at two ads and one
    // form.
    layer.CloseAll();
    EXPECT_EQ(outcomes.watched, (std::vector<bool>{false, false}));
    EXPECT_EQ(answers, (std::vector<ConsentFormAnswer>{ConsentFormAnswer::Close}));
    EXPECT_EQ(layer.modal(), Kind::None);
}

TEST(OverlayLayer, ToastsShowOneAtATimeForAShortOrALongWhile) {
    OverlayLayer layer;
    layer.ShowToast("short", false);
    layer.ShowToast("long", true);
    layer.Update(0, kScreen);
    EXPECT_EQ(layer.CurrentToast(), "short");
    // The waits bracket each toast's end: the short one is up at 1.95 s and replaced by 2.05 s;
    // the long one is still up at 5.45 s and gone by 5.6 s.
    Wait(layer, 1.95);
    EXPECT_EQ(layer.CurrentToast(), "short");
    Wait(layer, 0.1);
    EXPECT_EQ(layer.CurrentToast(), "long");
    EXPECT_TRUE(layer.CurrentToastIsLong());
    Wait(layer, 3.4);
    EXPECT_EQ(layer.CurrentToast(), "long");
    Wait(layer, 0.15);
    EXPECT_EQ(layer.CurrentToast(), "");
    EXPECT_FALSE(layer.PointerDown({640, 150})) << "toasts take no input";
}

TEST(OverlayLayer, BannersSitAtTheirAnchorAndTakeTheTapsOnThem) {
    OverlayLayer layer;
    sdk::sim::BannerViewInfo banner;
    banner.viewId = 7;
    banner.anchor = sdk::sim::ViewAnchor::BottomCenter;
    banner.width = 320;
    banner.height = 50;
    layer.ShowBanner(banner);
    layer.Update(0, kScreen);
    ASSERT_EQ(layer.Banners().size(), 1u);
    // 320 x 50 dp become 480 x 75 pixels, from x 400 to 880 along the bottom edge. The press at y
    // 700 is therefore well above the banner and goes to the game.
    Rect r = layer.BannerPlacement(banner);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.x + r.width / 2, 640);
    EXPECT_FLOAT_EQ(r.height, 50 * 720 / 480.0f);  // dp scale with the screen's height
    EXPECT_TRUE(layer.PointerDown(r.center()));
    EXPECT_TRUE(layer.PointerUp(r.center()));
    EXPECT_FALSE(layer.PointerDown({640, 700}));
    layer.PointerUp({640, 700});
    banner.anchor = sdk::sim::ViewAnchor::TopRight;  // the same view, moved
    // The view id is the key: showing id 7 again replaces the entry, so the count stays at one.
    layer.ShowBanner(banner);
    layer.Update(0, kScreen);
    ASSERT_EQ(layer.Banners().size(), 1u);
    EXPECT_EQ(layer.Banners()[0].anchor, sdk::sim::ViewAnchor::TopRight);
    layer.RemoveBanner(7);
    layer.RemoveBanner(8);  // unknown: ignored
    layer.Update(0, kScreen);
    EXPECT_TRUE(layer.Banners().empty());
}

// The SDKs size adaptive banners (at most 15% of the screen's height) from the dp the window
// reports; drawn, the views must keep to that share of the window at every shape.
TEST(BannerOverlay, TheScreensDpAreTheOnesTheViewsAreDrawnIn) {
    for (Vector2 pixels :
         {Vector2{1280, 720}, Vector2{1600, 720}, Vector2{800, 800}, Vector2{2048, 1536}}) {
        const auto [widthDp, heightDp] = BannerOverlay::ScreenSizeDp(pixels);
        EXPECT_EQ(heightDp, 480);
        EXPECT_NEAR(static_cast<float>(widthDp) / heightDp, pixels.x / pixels.y, 0.01f);
        sdk::sim::BannerViewInfo banner;
        banner.width = widthDp;
        // 15% of 480 dp is 72 dp. At 1280 x 720 that is 108 pixels, at 2048 x 1536, with 3.2
        // pixels to the dp, about 230.
        banner.height = heightDp * 15 / 100;
        const Rect r = BannerOverlay::Placement(banner, pixels);
        EXPECT_NEAR(r.height, pixels.y * 0.15f, 1) << pixels.x << "x" << pixels.y;
        // A width in whole dp rarely matches the pixels exactly: 1280 pixels are 853.33 dp, and
        // 853 dp give 1279.5 pixels, hence the tolerance of 2.
        EXPECT_NEAR(r.width, pixels.x, 2) << "a full-width banner spans the window";
    }
}

}  // namespace
}  // namespace lh::desktop
