// Every scene of the game at the four window shapes it ships for (4:3, 16:9, 20:9 and 1:1),
// headless on the real scenes and simulators, in each state a player meets there (panels
// open, offers shown): no two buttons or texts seen at once overlap, none leaves the screen,
// no banner or MREC covers one, and in a level the controls keep off the character.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsManager.hpp"
#include "ads/AdsTestSupport.hpp"
#include "app/Game.hpp"
#include "flow/Main.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/desktop/BannerOverlay.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/sdk/sim/BannerPresenter.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;
using sdk::sim::BannerViewInfo;
using sdk::sim::SimFormat;

struct ScreenShape {
    const char* name;
    Vector2 pixels;
};
constexpr ScreenShape kShapes[] = {
    {"4:3", {1024, 768}}, {"16:9", {1280, 720}}, {"20:9", {1600, 720}}, {"1:1", {800, 800}}};

constexpr float kSlack = 1;  // pixels two rects may share (rounding of the layout)

/// Every place an ad view took since the last Reset. Views come and go on SDK threads.
class AdViewLog final : public sdk::sim::BannerPresenter {
public:
    void ShowView(const BannerViewInfo& info) override {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_visible, [&](const BannerViewInfo& v) { return v.viewId == info.viewId; });
        m_visible.push_back(info);
        m_seen.push_back(info);
    }
    void RemoveView(std::uint64_t viewId) override {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_visible, [&](const BannerViewInfo& v) { return v.viewId == viewId; });
    }
    /// From now on, what is on the screen now and what comes.
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_seen = m_visible;
    }
    std::vector<BannerViewInfo> Seen() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    bool SawFormat(SimFormat format) const {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_seen.begin(), m_seen.end(),
                           [&](const BannerViewInfo& v) { return v.format == format; });
    }

private:
    mutable std::mutex m_mutex;  // views change on the main thread and on SDK threads
    std::vector<BannerViewInfo> m_visible, m_seen;
};

/// Stops the test where a step of the way there failed (an assertion in a helper would
/// only leave the helper).
void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

bool Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

std::string Describe(const Rect& r) {
    std::ostringstream out;
    out << "[" << r.x << "," << r.y << " " << r.width << "x" << r.height << "]";
    return out.str();
}

bool IsWithin(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

const Button* OwningButton(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (const Button* b = o->GetComponent<Button>(); b && b->IsLive()) return b;
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

/// A button or a text the player sees.
struct Element {
    const GameObject* object = nullptr;
    const Button* button = nullptr;  // the button it is, or belongs to
    Rect rect;
    std::size_t drawIndex = 0;
    std::string label;
};

/// The buttons and texts on the screen that nothing drawn later covers: a panel's backdrop
/// hides what lies below it, as it takes the pointer there.
std::vector<Element> SeenElements(Engine& engine) {
    const std::vector<UiDrawItem> items = UiWorld::Of(engine).DrawList();
    std::vector<Element> all;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const GameObject& o = items[i].graphic->gameObject();
        const auto* text = dynamic_cast<const Text*>(items[i].graphic);
        const Button* own = o.GetComponent<Button>();
        const bool isButton = own && own->IsLive() && own->interactable &&
                              o.GetComponents<Graphic>().front() == items[i].graphic;
        const bool isText = text && text->text.find_first_not_of(" \n\t") != std::string::npos;
        if (!isButton && !isText) continue;
        all.push_back({&o, OwningButton(o), items[i].rect, i,
                       o.Path() + (isText ? " \"" + text->text + "\"" : "")});
    }
    std::vector<Element> seen;
    for (const Element& e : all) {
        const GameObject* group = e.button ? &e.button->gameObject() : e.object;
        const Vector2 centre = e.rect.center();
        bool covered = false;
        for (std::size_t j = e.drawIndex + 1; j < items.size() && !covered; ++j) {
            const auto* image = dynamic_cast<const Image*>(items[j].graphic);
            if (!image || !image->raycastTarget || image->color.a < 0.05f) continue;
            if (IsWithin(&image->gameObject(), group)) continue;
            covered = items[j].rect.Contains(centre);
        }
        if (!covered) seen.push_back(e);
    }
    return seen;
}

/// The character's sprites on the screen, as one rect.
std::optional<Rect> ScreenBoundsOf(Engine& engine, const GameObject& root) {
    Camera* camera = Camera::main(engine);
    if (!camera) return std::nullopt;
    std::optional<Rect> out;
    auto visit = [&](auto&& self, const GameObject& o) -> void {
        if (!o.activeInHierarchy()) return;
        if (auto* r = o.GetComponent<SpriteRenderer>(); r && r->IsLive() && r->sprite) {
            const Vector2 size = r->sprite->worldSize(), pivot = r->sprite->pivot();
            for (float fx : {0.0f, 1.0f})
                for (float fy : {0.0f, 1.0f}) {
                    Vector3 local{(fx - pivot.x) * size.x, (fy - pivot.y) * size.y, 0};
                    Vector3 p = camera->WorldToScreenPoint(o.transform().TransformPoint(local));
                    Rect corner{p.x, p.y, 0, 0};
                    if (!out) {
                        out = corner;
                    } else {
                        const float x0 = std::min(out->x, p.x), y0 = std::min(out->y, p.y);
                        const float x1 = std::max(out->x + out->width, p.x);
                        const float y1 = std::max(out->y + out->height, p.y);
                        out = Rect{x0, y0, x1 - x0, y1 - y0};
                    }
                }
        }
        for (auto& child : o.children()) self(self, *child);
    };
    visit(visit, root);
    return out;
}

/// The game from a fresh install, its ad views logged; the simulators answer in real time.
class ScreenLayout : public ::testing::Test {
protected:
    void SetUp() override {
        GameConfig config;
        config.assetsDir = fs::path(LEDGEHOP_SOURCE_DIR) / "assets";
        config.dataDir = m_data.Path();
        std::string error;
        ASSERT_TRUE(SdkSetup::LoadSettings(std::nullopt, false, config.sim, error)) << error;
        config.presenters.sim.banners = &m_ads;
        Configure(config);
        m_game = std::make_unique<Game>(config);
        ASSERT_TRUE(m_game->Start(std::nullopt, error)) << error;
    }
    void TearDown() override {
        if (m_game) RenderWorld::Of(engine()).SetScreenSize(1280, 720);
        m_game.reset();
    }

    /// Changes the run's settings before the game is made.
    virtual void Configure(GameConfig&) {}

    Engine& engine() { return m_game->engine(); }
    /// The object at `root/child path`, active or not; fails the test when there is none.
    GameObject& Object(const std::string& root, const std::string& path) {
        GameObject* r = engine().Find(root);
        GameObject* o = r ? r->FindChild(path) : nullptr;
        if (!o) throw std::runtime_error("no object " + root + "/" + path);
        return *o;
    }
    void Frames(long n) { m_game->RunHeadless(std::nullopt, n); }
    void Seconds(double s) { m_game->RunHeadless(s, std::nullopt); }

    /// Frames with real time passing, `pace` between two, until `done` or `wallSeconds` went by.
    bool WaitFor(const std::function<bool()>& done, double wallSeconds = 8,
                 std::chrono::milliseconds pace = std::chrono::milliseconds(4)) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(pace);
        }
        return done();
    }
    void WaitWallSeconds(double s) {
        WaitFor([] { return false; }, s);
    }

    void Enter(const char* scene) {
        engine().LoadScene(scene);
        Require(WaitFor([&] { return engine().ActiveScene().name == scene; }, 5),
                std::string("scene ") + scene + " did not come");
        Frames(2);
        m_ads.Reset();
    }
    void Tap(const std::string& path) {
        GameObject* object = engine().Find(path);
        Require(object, "no active object " + path);
        auto* button = object->GetComponent<Button>();
        Require(button && button->Press(), path + " cannot be pressed");
        button->Release(true);
        Frames(2);
    }

    /// After the menu came up, the banner is on the screen.
    void ReachMenuWithBanner() {
        Require(WaitFor([&] { return engine().ActiveScene().name == "0.Main Menu"; }, 5),
                "still in \"" + engine().ActiveScene().name + "\", no menu");
        Require(WaitFor([&] { return m_ads.SawFormat(SimFormat::Banner); }), "no banner came up");
    }

    /// Opens the settings panel with its button and waits until its MREC has come, then a
    /// while more, so both networks' MRECs (AdMob's first, MAX's when it has loaded) are seen.
    void OpenSettings() {
        m_ads.Reset();
        Tap("Main Camera/SettingsCanvas/SettingsButton");
        Require(Object("Main Camera", "SettingsCanvas/SettingsPanel").activeSelf(),
                "the settings panel did not open");
        Require(WaitFor([&] { return m_ads.SawFormat(SimFormat::Mrec); }),
                "the settings panel's MREC did not come");
        WaitWallSeconds(1.5);
    }
    void CloseSettings() {
        Tap("Main Camera/SettingsCanvas/SettingsPanel/Window/Close");
        m_ads.Reset();  // the MREC went with the panel
    }

    /// Checks what the player sees now at every screen shape; `state` names it in failures.
    /// `alsoAtEachShape` adds checks of the state's own at each shape.
    void CheckAllShapes(const std::string& state,
                        const std::function<void()>& alsoAtEachShape = {}) {
        const std::vector<BannerViewInfo> ads = m_ads.Seen();
        for (const ScreenShape& shape : kShapes) {
            SCOPED_TRACE(state + " at " + shape.name);
            RenderWorld::Of(engine()).SetScreenSize(static_cast<int>(shape.pixels.x),
                                                    static_cast<int>(shape.pixels.y));
            const std::vector<Element> seen = SeenElements(engine());
            EXPECT_FALSE(seen.empty());
            for (std::size_t i = 0; i < seen.size(); ++i) {
                const Element& a = seen[i];
                const Rect& r = a.rect;
                EXPECT_TRUE(r.x >= -kSlack && r.y >= -kSlack &&
                            r.x + r.width <= shape.pixels.x + kSlack &&
                            r.y + r.height <= shape.pixels.y + kSlack)
                    << a.label << " " << Describe(r) << " leaves the screen";
                for (const BannerViewInfo& ad : ads) {
                    const Rect place = desktop::BannerOverlay::Placement(ad, shape.pixels);
                    EXPECT_FALSE(Overlap(r, place))
                        << a.label << " " << Describe(r) << " is under the "
                        << (ad.format == SimFormat::Mrec ? "MREC " : "banner ") << Describe(place);
                }
                for (std::size_t j = i + 1; j < seen.size(); ++j) {
                    const Element& b = seen[j];
                    if (IsWithin(a.object, b.object) || IsWithin(b.object, a.object)) continue;
                    if (a.button && a.button == b.button) continue;  // a button and its label
                    EXPECT_FALSE(Overlap(a.rect, b.rect))
                        << a.label << " " << Describe(a.rect) << " overlaps " << b.label << " "
                        << Describe(b.rect);
                }
            }
            if (alsoAtEachShape) alsoAtEachShape();
        }
        RenderWorld::Of(engine()).SetScreenSize(1280, 720);
    }

    Rect ScreenRectOf(const std::string& path) {
        GameObject* object = engine().Find(path);
        if (!object) throw std::runtime_error("no object " + path);
        auto rect = UiWorld::ScreenRectOf(*object, RenderWorld::Of(engine()).ScreenSize());
        if (!rect) throw std::runtime_error(path + " is not under a canvas");
        return *rect;
    }

    /// The menu's two characters stand over their labels and beside the panels: the world
    /// and the canvas scale alike at every shape.
    void CheckMenuCharactersOverTheirLabels() {
        for (auto [character, label] : {std::pair{"Wearer", "Canvas/WearingLabel"},
                                        std::pair{"Preview", "Canvas/PreviewLabel"}}) {
            GameObject* figure = engine().Find(character);
            Require(figure, std::string("no ") + character);
            std::optional<Rect> body = ScreenBoundsOf(engine(), *figure);
            ASSERT_TRUE(body) << character;
            const Rect text = ScreenRectOf(label);
            EXPECT_TRUE(text.center().x > body->x && text.center().x < body->x + body->width)
                << label << " " << Describe(text) << " is not under " << character << " "
                << Describe(*body);
            for (const char* panel : {"Canvas/Levels", "Canvas/Shop"})
                EXPECT_FALSE(Overlap(*body, ScreenRectOf(panel)))
                    << character << " " << Describe(*body) << " stands in " << panel;
        }
    }

    void CheckControlsOffCharacter() {
        GameObject* player = engine().Find("Player");
        Require(player, "no Player");
        std::optional<Rect> body = ScreenBoundsOf(engine(), *player);
        ASSERT_TRUE(body) << "the character has no sprite on the screen";
        // Where they stand whether or not they show yet (a touch brings them on a desktop).
        for (const char* control : {"Left", "Right", "Jump"}) {
            std::optional<Rect> rect = UiWorld::ScreenRectOf(
                Object("GameUI", control), RenderWorld::Of(engine()).ScreenSize());
            ASSERT_TRUE(rect) << control;
            EXPECT_FALSE(Overlap(*rect, *body))
                << control << " " << Describe(*rect) << " covers the character " << Describe(*body);
        }
    }

    AdViewLog m_ads;  // outlives the game: the simulators present through it
    test::TempDir m_data;
    std::unique_ptr<Game> m_game;
};

TEST_F(ScreenLayout, StartupAndMenuWithItsOffersAndItsSettingsPanel) {
    Seconds(0.5);  // the intro's logo has popped in
    CheckAllShapes("Startup");
    ReachMenuWithBanner();
    Frames(2);
    CheckAllShapes("Menu", [&] { CheckMenuCharactersOverTheirLabels(); });

    Tap("Canvas/Shop/Grid/3");  // a locked hand: its buy and unlock offers show
    ASSERT_TRUE(Object("Canvas", "Shop/Offer/BuyButton").activeSelf());
    CheckAllShapes("Menu viewing a locked hand");

    engine().prefs().SetInt("coins", 0);
    Tap("Canvas/Shop/Offer/BuyButton");
    ASSERT_TRUE(Object("Canvas", "NotEnough").activeSelf());
    CheckAllShapes("Menu with the not-enough-coins notice");

    OpenSettings();
    CheckAllShapes("Menu with the settings panel");
}

TEST_F(ScreenLayout, LevelSelectionLoadingTheKitScenesAndTheGallery) {
    ReachMenuWithBanner();
    Enter("LevelSelection");
    CheckAllShapes("LevelSelection");
    OpenSettings();
    CheckAllShapes("LevelSelection with the settings panel");
    CloseSettings();

    Enter("Loading");
    // The loading scene moves on after 2 s of game time: frames at their own pace here.
    ASSERT_TRUE(WaitFor([&] { return m_ads.SawFormat(SimFormat::Mrec); }, 1.5,
                        std::chrono::milliseconds(16)))
        << "the loading panel's MREC did not come";
    CheckAllShapes("Loading");

    Enter("AdsTest");
    CheckAllShapes("AdsTest");
    m_ads.Reset();
    Tap("Canvas/Panel/MrecShow");
    ASSERT_TRUE(WaitFor([&] { return m_ads.SawFormat(SimFormat::Mrec); }))
        << "the test panel's MREC did not come";
    WaitWallSeconds(1.5);
    CheckAllShapes("AdsTest showing an MREC");
    Tap("Canvas/Panel/MrecHide");
    OpenSettings();
    CheckAllShapes("AdsTest with the settings panel");
    CloseSettings();

    Enter("AdsDemo");
    CheckAllShapes("AdsDemo");

    // The developer's gallery is opened on its own (--scene Gallery), where no kit starts.
    ASSERT_NE(AdsManager::Instance(), nullptr);
    AdsManager::Instance()->HideBanner();
    Enter("Gallery");
    CheckAllShapes("Gallery");
}

TEST_F(ScreenLayout, LevelWithItsPanelsAndTheControlsOffTheCharacter) {
    ReachMenuWithBanner();
    Enter("GamePlay");
    Seconds(1);
    CheckAllShapes("GamePlay", [&] { CheckControlsOffCharacter(); });

    OpenSettings();
    CheckAllShapes("GamePlay with the settings panel");
    CloseSettings();

    Object("GameUI", "HandOffer").SetActive(true);
    Frames(2);
    CheckAllShapes("GamePlay offering a hand");
    Object("GameUI", "HandOffer").SetActive(false);

    Main* main = engine().FindObjectOfType<Main>(true);
    ASSERT_NE(main, nullptr);
    main->OnLevelFail();
    Seconds(1);
    ASSERT_TRUE(Object("GameUI", "RevivePanel").activeInHierarchy());
    CheckAllShapes("GamePlay offering a revive");
    ASSERT_TRUE(WaitFor([&] { return Object("GameUI", "FailPanel").activeInHierarchy(); }, 10));
    CheckAllShapes("GamePlay failed");

    Enter("GamePlay");
    Seconds(1);
    main = engine().FindObjectOfType<Main>(true);
    ASSERT_NE(main, nullptr);
    main->OnLevelWin();
    ASSERT_TRUE(WaitFor([&] { return Object("GameUI", "WinPanel").activeInHierarchy(); }, 10));
    Seconds(1);
    CheckAllShapes("GamePlay won");
}

/// MAX has no MREC to give: AdMob's shows, at its own place (the kit's MREC position), where
/// MAX's sits at the bottom centre.
class ScreenLayoutWithAdMobMrec : public ScreenLayout {
protected:
    void Configure(GameConfig& config) override { config.sim.max.mrec.fillRate = 0; }
};

TEST_F(ScreenLayoutWithAdMobMrec, TheSettingsPanelKeepsClearOfIt) {
    ReachMenuWithBanner();
    OpenSettings();
    CheckAllShapes("Menu with the settings panel over AdMob's MREC");
    CloseSettings();
    Enter("GamePlay");
    Seconds(1);
    OpenSettings();
    CheckAllShapes("GamePlay with the settings panel over AdMob's MREC");
}

}  // namespace
}  // namespace lh
