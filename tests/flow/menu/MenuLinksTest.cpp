// The menu's links: each button opens its address, the rate buttons the app's store page as the
// device can open it, and a link the system cannot open says so with a toast.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MenuTestWorld.hpp"
#include "ads/LinkOpener.hpp"
#include "flow/MainMenu.hpp"
#include "flow/SettingPopup.hpp"
#include "flow/rateus.hpp"
#include "platform/core/Device.hpp"
#include "platform/core/Log.hpp"
#include "platform/java/HeadlessToastPresenter.hpp"
#include "platform/ui/Button.hpp"

namespace lh::test {
namespace {

// Both addresses name the same app: the web page opens in any browser, while the market scheme
// below needs a store app on the device.
constexpr const char* kStoreWebPage =
    "https://play.google.com/store/apps/details?id=com.ledgehop.game";
constexpr const char* kStoreAppPage = "market://details?id=com.ledgehop.game";
constexpr const char* kSettingsRate = "Main Camera/SettingsCanvas/SettingsPanel/Window/Nav/Rate";

// Reads the policy address from the kit asset, so the expected value follows the file.
std::string KitPolicyAddress() {
    std::ifstream file(AssetsDir() / "prefabs/kit.json");
    return nlohmann::json::parse(file)["components"][0]["fields"]["PrivacyPolicy"];
}

/// PATH without any program in it while it lives: the system's URL opener cannot be found, as
/// on a machine that has none.
class NoUrlOpener {
public:
    // The directory is created empty, so a search of PATH finds no program. The old value is
    // copied before setenv, since the pointer from getenv may not survive the change.
    NoUrlOpener() : m_dir(std::filesystem::temp_directory_path() / "ledgehop-no-opener") {
        std::filesystem::create_directories(m_dir);
        if (const char* path = std::getenv("PATH")) m_saved = path;
        ::setenv("PATH", m_dir.c_str(), 1);
    }
    // Puts PATH back as it was, including not set at all, which is what an empty m_saved stands
    // for. The removal reports through an error code, so the destructor does not throw.
    ~NoUrlOpener() {
        if (m_saved)
            ::setenv("PATH", m_saved->c_str(), 1);
        else
            ::unsetenv("PATH");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Not copyable: each copy would restore PATH and delete the directory when it died, ending the
    // effect while the other was still in use.
    NoUrlOpener(const NoUrlOpener&) = delete;
    NoUrlOpener& operator=(const NoUrlOpener&) = delete;

private:
    std::filesystem::path m_dir;
    std::optional<std::string> m_saved;
};

// Presses a button by its path. An ASSERT in a helper returns from the helper only, so the calling
// test goes on after a failure here and its own checks run as well.
void Click(Engine& engine, const std::string& path) {
    GameObject* object = engine.Find(path);
    ASSERT_NE(object, nullptr) << path;
    auto* button = object->GetComponent<Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->Press()) << path;
    button->Release(true);
}

TEST(MenuLinks, EachButtonOpensItsLinkAndALinkThatCannotOpenShowsAToast) {
    // Declared before the game, which keeps a pointer to it, so it is destroyed after the game.
    java::HeadlessToastPresenter toasts;
    MenuGame game("links", [&toasts](GameConfig& config) { config.presenters.toasts = &toasts; });
    game.Start();
    Engine& engine = game.engine();
    // The fourth case clicks a button inside the settings panel, so the panel is opened first and
    // given a frame.
    Click(engine, "Main Camera/SettingsCanvas/SettingsButton");  // the panel's rate button
    engine.Tick(Game::kHeadlessFrame);

    struct Case {
        const char* button;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"Canvas/RateButton", kStoreWebPage},
        {"Canvas/PolicyButton", KitPolicyAddress()},
        {"Canvas/MoreGamesButton", "https://ledgehop.example.com/games"},
        {kSettingsRate, kStoreWebPage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::vector<std::string> opened;
        engine.device().SetUrlOpener([&opened](std::string_view url) {
            opened.emplace_back(url);
            return true;
        });
        // Toasts pile up over the cases, so each case compares with the count at its start:
        // unchanged after a link that opens, one more after a link that fails.
        const std::size_t toastsBefore = toasts.ShownToasts().size();
        Click(engine, c.button);
        EXPECT_EQ(opened, std::vector<std::string>{c.address});
        EXPECT_EQ(toasts.ShownToasts().size(), toastsBefore) << "a toast for a link that opened";

        // An empty function takes the recording opener away, so the next click goes to the
        // system's own. The inner block keeps PATH empty for that one click only.
        engine.device().SetUrlOpener({});  // the system's own opener, which this machine lacks
        {
            NoUrlOpener noOpener;
            Click(engine, c.button);
        }
        const std::vector<java::HeadlessToastPresenter::Shown> shown = toasts.ShownToasts();
        ASSERT_EQ(shown.size(), toastsBefore + 1);
        EXPECT_EQ(shown.back(),
                  (java::HeadlessToastPresenter::Shown{"The link could not be opened", false}));
    }
}

// Each rate operation as its button calls it, on an object of a bare menu scene.
struct RateOperation {
    const char* name;
    std::function<void(GameObject&)> press;
};

// Three separate entry points that must behave alike. Each adds its component to the object it is
// given and calls the handler at once, without a frame in between.
const std::vector<RateOperation>& RateOperations() {
    static const std::vector<RateOperation> operations = {
        {"MainMenu::Rateus", [](GameObject& o) { o.AddComponent<MainMenu>().Rateus(); }},
        {"SettingPopup::rate_us", [](GameObject& o) { o.AddComponent<SettingPopup>().rate_us(); }},
        {"rateus::Rateus", [](GameObject& o) { o.AddComponent<rateus>().Rateus(); }},
    };
    return operations;
}

TEST(MenuLinks, RateOpensTheStoreWebPageOnADesktopAndTheStoreAppOnAHandheld) {
    struct DeviceCase {
        DeviceType type;
        const char* expected;
    };
    // Two devices times three operations make six runs. Each gets its own engine, so neither a
    // component nor a stored preference carries over from one run to the next.
    for (const DeviceCase d : {DeviceCase{DeviceType::Desktop, kStoreWebPage},
                               DeviceCase{DeviceType::Handheld, kStoreAppPage}}) {
        for (const RateOperation& operation : RateOperations()) {
            SCOPED_TRACE(std::string(operation.name) + " on " + d.expected);
            Engine::Options options;
            DeviceSettings settings;
            settings.type = d.type;
            // The device type is fixed when the device is built, so it goes in through the options
            // before the engine exists.
            options.device = std::make_unique<Device>(settings);
            Engine engine(std::move(options));
            RegisterAllTypes(engine);
            engine.NewScene("0.Main Menu");
            GameObject& object = engine.CreateObject("Rate");
            engine.CreateObject("BgS");  // the settings panel's music object
            std::vector<std::string> opened;
            engine.device().SetUrlOpener([&opened](std::string_view url) {
                opened.emplace_back(url);
                return true;
            });
            operation.press(object);
            // Compares the whole list, so opening the link twice or opening both addresses fails
            // too.
            EXPECT_EQ(opened, std::vector<std::string>{d.expected});
        }
    }
}

TEST(MenuLinks, ALinkTheDeviceCannotOpenIsLoggedWithItsAddressAndWhoAskedAndMarksNoRate) {
    Engine engine;
    RegisterAllTypes(engine);
    engine.NewScene("0.Main Menu");
    auto& rate = engine.CreateObject("RateButton").AddComponent<rateus>();
    // The opener is there but refuses, unlike the missing opener above. No device is configured
    // here, and the address expected in the log is the web page.
    engine.device().SetUrlOpener([](std::string_view) { return false; });
    // The switch is shared by the whole process, so this test turns logging on itself and does not
    // depend on which tests ran before.
    Log::SetEnabled(true);  // a release menu of an earlier test switched it off
    LogCapture log;
    rate.Rateus();
    // The line has to name the component, the object it sits on and the full address, so that a
    // failed link can be traced to its button from the log alone.
    EXPECT_TRUE(log.Contains("rateus on \"RateButton\": cannot open the link \"" +
                             std::string(kStoreWebPage) + "\""))
        << testing::PrintToString(log.Lines());
    EXPECT_FALSE(engine.prefs().HasKey("Rate"));  // the player never saw the store page
}

}  // namespace
}  // namespace lh::test
