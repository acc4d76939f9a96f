// The connectivity watch: an offline scene change hides the banners (and shows the popup),
// Retry brings back what was wanted once online, or answers by the system language while still
// offline; nothing happens in debug mode or within three seconds of real time after start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/NoInternetPopup.hpp"
#include "ads/kitscene/KitSceneTestWorld.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/java/JavaException.hpp"
#include "platform/java/RecordingRuntime.hpp"

namespace lh {
namespace {

using sdk::sim::SimFormat;
using test::KitSceneWorld;
using test::WorldOptions;
using Toast = java::HeadlessToastPresenter::Shown;

// The system language as the device reads it, for one scope.
class Language {
public:
    explicit Language(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) m_old = old;
        setenv("LC_ALL", locale, 1);
    }
    ~Language() {
        if (m_old)
            setenv("LC_ALL", m_old->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> m_old;
};

WorldOptions Release(bool developmentBuild = false) {
    WorldOptions options;
    options.developmentBuild = developmentBuild;
    return options;
}

// The kit started with its banner on screen, the watch in place, a recording bridge over the
// Android emulation (so a test can take classes away) and a Wi-Fi picker that counts.
class Connectivity {
public:
    explicit Connectivity(WorldOptions options = Release()) : world(std::move(options)) {
        auto emulation =
            std::make_shared<java::AndroidEmulation>(world.m_dir.Path(), world.toasts, wifi);
        bridge = std::make_shared<java::RecordingRuntime>(emulation);
        java::JavaRuntime::Install(bridge);  // the world puts its predecessor back at the end
        world.StartKit();
        EXPECT_EQ(world.Build(nlohmann::json::parse(R"([
            {"name": "Watch", "dontDestroyOnLoad": true,
             "components": [{"type": "NoInternetPopup", "fields": {
                 "Popup": "@./Popup", "PauseTimeScale": true, "MuteAudioListner": true}}],
             "children": [{"name": "Popup", "active": false}]}])")),
                  "");
        watch = world.engine->Find("Watch")->GetComponent<NoInternetPopup>();
        popup = world.engine->FindIncludingInactive("Watch/Popup");
    }

    void SetOnline(bool online) { world.engine->device().SetInternetOverride(online); }
    void ChangeScene(const std::string& name) {
        world.Frame();  // the clocks the behaviours read move with frames
        world.engine->NewScene(name);
        world.Frame();
    }
    AdsManager& Ads() { return world.Manager(); }

    java::HeadlessWifiPickerPresenter wifi;
    KitSceneWorld world;
    std::shared_ptr<java::RecordingRuntime> bridge;
    NoInternetPopup* watch = nullptr;
    GameObject* popup = nullptr;
};

TEST(NoInternetPopup, OfflineSceneChangeAfterTenSecondsHidesTheBannerAndRetryOnlineBringsItBack) {
    Connectivity c;
    ASSERT_TRUE(c.Ads().BannerStatus);
    ASSERT_FALSE(c.Ads().MrecStatus);
    ASSERT_EQ(c.world.VisibleViews(SimFormat::Banner), 1);
    c.world.realNow = 10;
    c.SetOnline(false);
    c.ChangeScene("Next");

    EXPECT_FALSE(c.Ads().BannerStatus);
    EXPECT_EQ(c.world.VisibleViews(SimFormat::Banner), 0);
    EXPECT_TRUE(c.popup->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(AudioListener::pause());

    c.SetOnline(true);
    c.watch->Retry();
    c.world.Run(1);
    EXPECT_FALSE(c.popup->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(AudioListener::pause());
    // The saved wishes were banner yes, MREC no.
    EXPECT_TRUE(c.Ads().BannerStatus);
    EXPECT_FALSE(c.Ads().MrecStatus);
    EXPECT_EQ(c.world.VisibleViews(SimFormat::Banner), 1);
    EXPECT_EQ(c.world.VisibleViews(SimFormat::Mrec), 0);
}

TEST(NoInternetPopup, ASecondOfflineSceneChangeSavesThatNothingIsWanted) {
    Connectivity c;
    c.world.realNow = 10;
    c.SetOnline(false);
    c.ChangeScene("Next");
    c.ChangeScene("Third");
    c.SetOnline(true);
    c.watch->Retry();
    c.world.Run(1);
    EXPECT_FALSE(c.Ads().BannerStatus);
    EXPECT_EQ(c.world.VisibleViews(SimFormat::Banner), 0);
}

TEST(NoInternetPopup, NoReactionInDebugModeNorInTheFirstThreeSecondsOfRealTime) {
    struct Case {
        const char* name;
        bool developmentBuild;
        double realSeconds;
        bool hides;
    };
    for (const Case& k :
         {Case{"release, 10 s", false, 10, true}, Case{"release, 2.9 s", false, 2.9, false},
          Case{"debug, 10 s", true, 10, false}}) {
        SCOPED_TRACE(k.name);
        Connectivity c(Release(k.developmentBuild));
        c.world.realNow = k.realSeconds;
        c.SetOnline(false);
        c.ChangeScene("Next");
        EXPECT_EQ(c.Ads().BannerStatus, !k.hides);
        EXPECT_EQ(c.popup->activeSelf(), k.hides);
    }
}

TEST(NoInternetPopup, RetryWhileOfflineAnswersByTheSystemLanguage) {
    struct Case {
        const char* locale;
        bool wifiManagerMissing;
        int pickerOpenings;
        std::vector<Toast> toasts;
    };
    const std::vector<Toast> noInternet = {{"No Internet Connection!", false}};
    for (const Case& k :
         {Case{"en_GB.UTF-8", false, 0, noInternet}, Case{"de_DE.UTF-8", false, 1, {}},
          Case{"de_DE.UTF-8", true, 0, noInternet}}) {
        SCOPED_TRACE(std::string(k.locale) + (k.wifiManagerMissing ? ", no WifiManager" : ""));
        Language language(k.locale);
        Connectivity c;
        if (k.wifiManagerMissing) c.bridge->Throw("android.net.wifi.WifiManager", "", "no class");
        c.SetOnline(false);
        c.bridge->Clear();
        c.watch->Retry();
        EXPECT_EQ(c.wifi.OpenCount(), k.pickerOpenings);
        EXPECT_EQ(c.world.toasts.ShownToasts(), k.toasts);
        if (k.pickerOpenings == 1) {
            // The picker is asked for with the intent's action, then started by the activity.
            std::vector<std::string> members;
            for (const auto& call : c.bridge->MemberCalls()) members.push_back(call.member);
            const std::vector<std::string> expected = {"currentActivity",
                                                       "getApplicationContext",
                                                       "getSystemService",
                                                       "",
                                                       "ACTION_PICK_WIFI_NETWORK",
                                                       "setAction",
                                                       "startActivity"};
            EXPECT_EQ(members, expected);
        }
    }
}

TEST(NoInternetPopup, TheWifiButtonReportsABridgeFailureWhileADirectCallThrows) {
    Connectivity c(Release(true));  // a release build switches the engine's log off
    c.bridge->Throw("android.net.wifi.WifiManager", "", "no class");
    EXPECT_THROW(c.watch->OpenWifiSettings(), java::JavaException);

    LogCapture log;
    ASSERT_EQ(c.world.Build(nlohmann::json::parse(R"([
        {"name": "WifiButton", "components": [{"type": "Button", "fields": {
            "onClick": [{"target": "@Watch#NoInternetPopup", "method": "OpenWifiSettings"}]}}]}])")),
              "");
    c.world.Click("WifiButton");
    EXPECT_TRUE(log.Contains("NoInternetPopup on 'Watch': the Wi-Fi picker could not be opened"));
    EXPECT_EQ(c.wifi.OpenCount(), 0);
}

}  // namespace
}  // namespace lh
