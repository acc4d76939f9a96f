#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "app/Game.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/desktop/DesktopTestSupport.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/render/TempAssets.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTypes.hpp"

namespace lh::desktop {
namespace {

constexpr Uint32 kSky = 0x000080, kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff,
                 kYellow = 0xffff00, kMagenta = 0xff00ff;

// A 400 x 200 picture of a camera of size 2 at the origin: 50 pixels per world unit, world x from
// -4 to 4 and y from -2 to 2, so world (x, y) is pixel (200 + 50x, 100 - 50y).
class RenderOffscreen : public ::testing::Test {
protected:
    TempAssets assets;
    std::unique_ptr<Engine> engine;
    OffscreenFrame frame{400, 200};

    void SetUp() override {
        assets.Write("art/red.svg", BandsSvg(100, 100, {"#ff0000"}));
        assets.Write("art/green.svg", BandsSvg(100, 100, {"#00ff00"}));
        assets.Write("art/two.svg", BandsSvg(100, 50, {"#0000ff", "#ffff00"}));
        Engine::Options options;
        options.assetsDir = assets.root();
        engine = std::make_unique<Engine>(std::move(options));
        RegisterUiTypes(*engine);
        GameObject& cam = engine->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        auto& camera = cam.AddComponent<Camera>();
        camera.orthographicSize = 2;
        camera.backgroundColor = {0, 0, 128 / 255.0f, 1};
    }

    SpriteRenderer& Sprite(const char* name, const char* image, Vector3 at, int order = 0) {
        GameObject& o = engine->CreateObject(name);
        o.transform().SetPosition(at);
        auto& r = o.AddComponent<SpriteRenderer>();
        std::string error;
        r.sprite = LoadAsset<lh::Sprite>(*engine, image, error);
        EXPECT_TRUE(r.sprite) << error;
        r.sortingOrder = order;
        return r;
    }
};

TEST_F(RenderOffscreen, TheCameraPlacesSpritesByTheirPivotInSortingOrder) {
    Sprite("Red", "art/red.svg", {1, 0.5f}, 1);
    Sprite("Green", "art/green.svg", {1.5f, 0.5f}, 2);  // on top where they overlap
    Sprite("Hidden", "art/green.svg", {-1, -1}, 0).enabled = false;
    frame.Draw(*engine);
    EXPECT_EQ(frame.At(5, 5), kSky);
    EXPECT_EQ(frame.At(240, 75), kRed);    // world (0.8, 0.5)
    EXPECT_EQ(frame.At(270, 75), kGreen);  // (1.4, 0.5): both cover it, green sorts later
    EXPECT_EQ(frame.At(240, 110), kSky);   // (0.8, -0.2): below the red square
    EXPECT_EQ(frame.At(150, 150), kSky);   // a disabled renderer draws nothing
}

TEST_F(RenderOffscreen, MirroringRotationAndTheCamerasAspectAreHonoured) {
    Sprite("Mirrored", "art/two.svg", {-2, 1}).transform().SetLocalScale({-1, 1, 1});
    Sprite("Flipped", "art/two.svg", {-2, -1}).flipX = true;
    auto& turned = Sprite("Turned", "art/two.svg", {2, -1});
    turned.transform().SetLocalEulerAngles({0, 0, 90});  // blue half now below the pivot
    frame.Draw(*engine);
    // Mirrored by scale: yellow on the left, blue on the right.
    EXPECT_EQ(frame.At(200 - 100 - 15, 50), kYellow);
    EXPECT_EQ(frame.At(200 - 100 + 15, 50), kBlue);
    EXPECT_EQ(frame.At(200 - 100 - 15, 150), kYellow);  // flipX does the same
    EXPECT_EQ(frame.At(200 + 100, 150 - 15), kYellow);  // turned counter-clockwise: right is up
    EXPECT_EQ(frame.At(200 + 100, 150 + 15), kBlue);
    // A wider screen shows more world sideways, not a stretched picture.
    OffscreenFrame wide(800, 200);
    wide.Draw(*engine);
    EXPECT_EQ(wide.At(400 - 100 - 15, 50), kYellow);
    EXPECT_EQ(wide.At(400 - 100 + 15, 50), kBlue);
}

TEST_F(RenderOffscreen, BelowItsReferenceAspectTheCameraKeepsTheWidthAndShowsMoreHeight) {
    Sprite("Side", "art/red.svg", {3, 0});    // x 2.5..3.5: beyond a square view 4 units wide
    Sprite("Top", "art/green.svg", {0, 3.5f});  // y 3..4: above a view 4 units high
    Camera::main(*engine)->referenceAspect = 2;  // the 400 x 200 frame: 8 x 4 units
    OffscreenFrame square(200, 200);             // 8 x 8 units, 25 pixels each
    square.Draw(*engine);
    EXPECT_EQ(square.At(100 + 3 * 25, 100), kRed);
    EXPECT_EQ(square.At(100, 100 - 85), kGreen);  // world y 3.4
    frame.Draw(*engine);  // at the reference aspect nothing changes: 50 pixels a unit
    EXPECT_EQ(frame.At(200 + 3 * 50, 100), kRed);
    EXPECT_EQ(frame.At(200, 5), kSky);
}

TEST_F(RenderOffscreen, ARepeatingMaterialTilesAndScrollsTheTexture) {
    auto& quad = Sprite("Scrolling", "art/two.svg", {0, 0});
    quad.transform().SetLocalScale({2, 2, 1});  // 2 x 1 world units: x -1..1, 100 pixels wide
    auto material = std::make_shared<Material>();
    material->mainTextureScale = {2, 1};  // [blue|yellow|blue|yellow]
    quad.sharedMaterial = material;
    frame.Draw(*engine);
    int row = 100;
    std::vector<Uint32> expected{kBlue, kYellow, kBlue, kYellow};
    // Sampled 15 pixels into each half repeat: texture coordinate 0.3, 0.8, 1.3, 1.8.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.At(165 + 25 * i, row), expected[i]) << i;
    material->mainTextureOffset = {0.25f, 0};  // a quarter of a repeat: coordinates 0.55 ...
    frame.Draw(*engine);
    expected = {kYellow, kBlue, kYellow, kBlue};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.At(165 + 25 * i, row), expected[i]) << i;
    EXPECT_EQ(frame.At(140, row), kSky) << "nothing outside the quad";
}

TEST_F(RenderOffscreen, TheCanvasScalesImagesFillsAndTextsFromItsReferenceResolution) {
    GameObject& c = engine->CreateObject("Canvas");
    auto& canvas = c.AddComponent<Canvas>();
    canvas.referenceResolution = {200, 100};  // two pixels per canvas unit on this picture
    canvas.matchWidthOrHeight = 1;
    auto place = [&](const char* name, Vector2 at, Vector2 size) -> GameObject& {
        GameObject& o = engine->CreateObject(name, &c);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return o;
    };
    auto& plain = place("Plain", {5, 5}, {20, 10}).AddComponent<lh::Image>();
    plain.color = {1, 0, 1, 1};
    auto& half = place("Half", {50, 5}, {40, 20}).AddComponent<lh::Image>();
    std::string error;
    half.sprite = LoadAsset<lh::Sprite>(*engine, "art/red.svg", error);
    half.type = lh::Image::Type::Filled;
    half.fillMethod = lh::Image::FillMethod::Horizontal;
    half.fillAmount = 0.5f;
    auto& label = place("Label", {110, 50}, {80, 40}).AddComponent<lh::Text>();
    label.text = "Ledgehop";
    label.fontSize = 12;
    label.color = {1, 1, 1, 1};
    label.alignment = TextAnchor::MiddleCenter;
    frame.Draw(*engine);
    EXPECT_EQ(frame.At(12, 200 - 12), kMagenta);  // canvas (6, 6), bottom-left origin
    EXPECT_EQ(frame.At(60, 200 - 12), kSky) << "the plain image ends at canvas x 25";
    EXPECT_EQ(frame.At(110, 200 - 30), kRed);  // the filled half
    EXPECT_EQ(frame.At(170, 200 - 30), kSky);  // the rest is not drawn
    int white = 0;
    for (int y = 200 - 180; y < 200 - 100; ++y)
        for (int x = 220; x < 380; ++x) white += frame.At(x, y) == 0xffffff;
    EXPECT_GT(white, 40) << "the label's glyphs";
}

TEST_F(RenderOffscreen, ATranslucentTintBlendsAnOpaqueImageAndAnOpaqueOneCopiesItAgain) {
    // Red at half alpha over the sky (0, 0, 128): about (128, 0, 64), as a sprite, a canvas
    // image and a radially filled one (drawn as geometry), all of the opaque red raster.
    SpriteRenderer& sprite = Sprite("Faded", "art/red.svg", {-2, 1});
    sprite.color = {1, 1, 1, 0.5f};
    GameObject& c = engine->CreateObject("Canvas");
    auto& canvas = c.AddComponent<Canvas>();
    canvas.referenceResolution = {400, 200};
    canvas.matchWidthOrHeight = 1;
    auto image = [&](const char* name, float x) -> lh::Image& {
        GameObject& o = engine->CreateObject(name, &c);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {x, 10};
        rt.sizeDelta = {40, 40};
        auto& i = o.AddComponent<lh::Image>();
        std::string error;
        i.sprite = LoadAsset<lh::Sprite>(*engine, "art/red.svg", error);
        i.color = {1, 1, 1, 0.5f};
        return i;
    };
    lh::Image& plain = image("Plain", 200);
    lh::Image& dial = image("Dial", 300);
    dial.type = lh::Image::Type::Filled;
    dial.fillMethod = lh::Image::FillMethod::Radial360;
    dial.fillAmount = 0.99f;  // not whole: drawn as geometry
    auto expectHalfRed = [&](int x, int y, const char* what) {
        const Uint32 p = frame.At(x, y);
        EXPECT_NEAR(static_cast<int>(p >> 16), 128, 3) << what;
        EXPECT_EQ(static_cast<int>((p >> 8) & 0xff), 0) << what;
        EXPECT_NEAR(static_cast<int>(p & 0xff), 64, 3) << what;
    };
    frame.Draw(*engine);
    expectHalfRed(100, 50, "sprite");  // world (-2, 1)
    expectHalfRed(220, 200 - 30, "image");
    expectHalfRed(320, 200 - 30, "filled image");

    sprite.color = plain.color = dial.color = {1, 1, 1, 1};
    frame.Draw(*engine);
    EXPECT_EQ(frame.At(100, 50), kRed);
    EXPECT_EQ(frame.At(220, 200 - 30), kRed);
    EXPECT_EQ(frame.At(320, 200 - 30), kRed);
}

// The stand-ins a drawer uses before a raster of the exact look is made: the upright raster
// turned and mirrored by the renderer, and a scaled raster that runs past the edge or the clip.
TEST_F(RenderOffscreen, StandInsForTurnedAndResizedRastersShowThePictureInPlace) {
    Renderer2D& r = *frame.renderer;
    r.textures().Get(assets.root() / "art/two.svg", 100, 50);
    r.textures().WaitIdle();
    r.BeginFrame();
    const TextureCache::View two = r.textures().Get(assets.root() / "art/two.svg", 100, 50);
    ASSERT_TRUE(two.texture && two.exact);
    auto drawn = [&](auto draw) {
        r.Clear({0, 0, 128 / 255.0f, 1});
        draw();
        frame.pixels.assign(400 * 200, 0);
        SDL_RenderReadPixels(&frame.target->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                             frame.pixels.data(), 400 * 4);
    };
    struct Turn {
        SDL_RendererFlip flip;
        Color tint;
        Uint32 top, bottom;
    };
    // [blue|yellow] 100 x 50 centred on (200, 100), turned 90 degrees clockwise: left goes up.
    for (const Turn& t : {Turn{SDL_FLIP_NONE, {1, 1, 1, 1}, kBlue, kYellow},
                          Turn{SDL_FLIP_HORIZONTAL, {1, 0, 0, 1}, kRed, 0x000000}}) {
        drawn([&] { r.DrawView(two, {150, 75, 100, 50}, 90, {50, 25}, t.flip, t.tint); });
        EXPECT_EQ(frame.At(200, 100 - 30), t.top) << t.flip;
        EXPECT_EQ(frame.At(200, 100 + 30), t.bottom) << t.flip;
        EXPECT_EQ(frame.At(200 - 40, 100), kSky) << "the turned picture is 50 wide";
        EXPECT_EQ(frame.At(200, 100 + 55), kSky) << "and 100 high";
    }
    // Twice the size, from x -50: blue to x 50, yellow to x 150; then under a clip to x 120.
    drawn([&] { r.DrawView(two, {-50, 0, 200, 100}, 0, {}, SDL_FLIP_NONE, {1, 1, 1, 1}); });
    EXPECT_EQ(frame.At(0, 50), kBlue);
    EXPECT_EQ(frame.At(45, 99), kBlue);
    EXPECT_EQ(frame.At(55, 0), kYellow);
    EXPECT_EQ(frame.At(148, 50), kYellow);
    EXPECT_EQ(frame.At(152, 50), kSky);
    EXPECT_EQ(frame.At(100, 102), kSky);
    drawn([&] {
        r.SetClip(Rect{0, 0, 120, 200});
        r.DrawView(two, {-50, 0, 200, 100}, 0, {}, SDL_FLIP_NONE, {1, 1, 1, 1});
        r.SetClip(std::nullopt);
    });
    EXPECT_EQ(frame.At(115, 50), kYellow);
    EXPECT_EQ(frame.At(125, 50), kSky) << "the clip holds";
}

TEST(RenderView, AScaledDrawPastTheEdgesFillsTheScreenAsAnUnclippedOneDoes) {
    TempAssets assets;
    auto path = assets.Write("art/bands.svg", BandsSvg(80, 40, {"#ff0000", "#0000ff"}));
    // The same draw, hanging past every edge of a small frame and wholly inside a large one.
    const SDL_FRect past{-20.5f, -10.25f, 104.5f, 68.5f};
    const float inset = 50;
    auto draw = [&](OffscreenFrame& frame, float offset) {
        TextureCache& cache = *frame.textures;
        cache.Get(path, 40, 20);
        cache.WaitIdle();
        SDL_FRect rect{past.x + offset, past.y + offset, past.w, past.h};
        frame.renderer->DrawView(cache.Get(path, 40, 20), rect, 0, {}, SDL_FLIP_NONE, Color{});
        frame.pixels.assign(static_cast<std::size_t>(frame.width() * frame.height()), 0);
        SDL_RenderReadPixels(&frame.target->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                             frame.pixels.data(), frame.width() * 4);
    };
    OffscreenFrame clipped(64, 48), whole(200, 200);
    draw(clipped, 0);
    draw(whole, inset);
    int differing = 0;
    for (int y = 0; y < clipped.height(); ++y)
        for (int x = 0; x < clipped.width(); ++x) {
            const Uint32 got = clipped.At(x, y), want = whole.At(x + 50, y + 50);
            ASSERT_NE(got, 0u) << "drawn to the edge at " << x << "," << y;
            // Past the band edge the texture is sampled at most a texel aside.
            const float bandEdge = past.x + past.w / 2;
            if (std::fabs(x + 0.5f - bandEdge) > 4) {
                EXPECT_EQ(got, want) << x << "," << y;
            }
            differing += got != want;
        }
    EXPECT_LT(differing, 4 * clipped.height() * 2);
}

TEST(RenderView, AnOpaqueCopyIntoAWindowGivesSdlsOwnPixels) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    constexpr int kW = 64, kH = 48;
    SDL_Window* window = SDL_CreateWindow("copy", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(sdl) << SDL_GetError();
    {
        TempAssets assets;
        // Opaque, with a different colour in each quarter, so a row or column off shows.
        auto path = assets.Write(
            "art/quarters.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
            "<rect width=\"40\" height=\"30\" fill=\"#ff0000\"/>"
            "<rect x=\"20\" width=\"20\" height=\"15\" fill=\"#00ff00\"/>"
            "<rect y=\"15\" width=\"20\" height=\"15\" fill=\"#0000ff\"/>"
            "<rect x=\"21\" y=\"16\" width=\"19\" height=\"14\" fill=\"#ffff00\"/></svg>");
        TextureCache windowTextures(*sdl, SDL_GetWindowSurface(window)->format->format);
        FontCache windowFonts(*sdl, {});
        Renderer2D inWindow(*sdl, windowTextures, windowFonts);
        OffscreenFrame sdlsOwn(kW, kH);
        ASSERT_TRUE(inWindow.copiesBytes());
        ASSERT_FALSE(sdlsOwn.renderer->copiesBytes());
        struct Case {
            const char* what;
            SDL_FPoint at;
            std::optional<Rect> clip;  // engine coordinates, y up
        };
        const Case cases[] = {
            {"inside", {10, 7}, std::nullopt},
            {"past the left and top edges", {-13, -9}, std::nullopt},
            {"past the right and bottom edges", {41, 29}, std::nullopt},
            {"wholly off the screen", {70, 5}, std::nullopt},
            {"clipped", {3, 2}, Rect{8, 10, 30, 20}},
            {"outside the clip", {3, 2}, Rect{50, 0, 10, 10}},
        };
        auto draw = [&](Renderer2D& renderer, TextureCache& textures, const Case& c) {
            // A raster made after an opaque one has the screen's own format.
            textures.Get(path, 20, 15);
            textures.WaitIdle();
            textures.Get(path, 40, 30);
            textures.WaitIdle();
            renderer.Clear({0, 0, 0.5f, 1});
            renderer.SetClip(c.clip);
            renderer.DrawView(textures.Get(path, 40, 30), {c.at.x, c.at.y, 40, 30}, 0, {},
                              SDL_FLIP_NONE, Color{});
            renderer.SetClip(std::nullopt);
            std::vector<Uint32> pixels(kW * kH);
            SDL_RenderReadPixels(&renderer.sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                 kW * 4);
            for (Uint32& p : pixels) p &= 0xffffff;
            return pixels;
        };
        for (const Case& c : cases) {
            auto got = draw(inWindow, windowTextures, c);
            auto want = draw(*sdlsOwn.renderer, *sdlsOwn.textures, c);
            EXPECT_EQ(got, want) << c.what;
        }
        auto drawn = draw(inWindow, windowTextures, cases[0]);
        EXPECT_EQ(drawn[7 * kW + 10], 0xff0000u) << "the copy happened";
        EXPECT_EQ(drawn[(7 + 29) * kW + 10 + 39], 0xffff00u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(RenderScene, TheStartupSceneDrawsAFullPictureOffScreen) {
    GameConfig config;
    config.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
    config.dataDir =
        std::filesystem::temp_directory_path() / ("ledgehop-render-" + std::to_string(::getpid()));
    {
        Game game(config);
        std::string error;
        ASSERT_TRUE(game.Start(std::nullopt, error)) << error;
        game.RunHeadless(1.0, std::nullopt);
        OffscreenFrame frame(640, 360);
        frame.Draw(game.engine());
        EXPECT_EQ(frame.textures->missedThisFrame(), 0) << "every image had a texture";
        std::set<Uint32> colours(frame.pixels.begin(), frame.pixels.end());
        EXPECT_GT(colours.size(), 500u) << "a picture, not a blank screen";
        std::map<Uint32, std::size_t> counts;
        for (Uint32 p : frame.pixels) ++counts[p & 0xffffff];
        std::size_t most = 0;
        for (auto& [colour, n] : counts) most = std::max(most, n);
        EXPECT_LT(most, frame.pixels.size() / 4) << "no colour fills much of the screen";
    }
    std::filesystem::remove_all(config.dataDir);
}

}  // namespace
}  // namespace lh::desktop
