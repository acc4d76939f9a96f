/*
 * Runs the gameplay scene with drawing attached to the engine's own frame. The constructor loads
 * the scene, builds the texture, font and renderer chain and registers a hook on the draw phase,
 * so a tick of the engine also draws and presents. Frame moves the overlays, the engine and the
 * SDK simulators by the same fixed step, which keeps runs independent of the machine's speed. The
 * selected level lives in the GameManager singleton and is set before each Start.
 */
#include "DrawnGame.hpp"

#include <stdexcept>

#include "flow/LevelRunStats.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/core/Log.hpp"
#include "platform/desktop/BannerOverlay.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/RenderWorld.hpp"

namespace lh::bench {

namespace {
constexpr float kFrame = 1.0f / 60;
}

// Hands out pointers into this object, so it must outlive the game that receives them.
SdkPresenters DrawnOverlays::Presenters() {
    SdkPresenters p;
    p.sim.fullScreen = &fullScreen;
    p.sim.banners = &banners;
    p.sim.consentForm = &consent;
    p.toasts = &toasts;
    p.wifiPicker = &wifi;
    return p;
}

DrawnGame::DrawnGame(const std::filesystem::path& assets, SDL_Renderer& sdl, std::uint32_t format,
                     int width, int height, std::function<void()> present)
    : m_present(std::move(present)),
      m_size{static_cast<float>(width), static_cast<float>(height)} {
    Log::SetConsole(false);
    GameConfig config;
    config.assetsDir = assets;
    config.dataDir = m_data.path();
    std::string error;
    if (!SdkSetup::LoadSettings(std::nullopt, false, config.sim, error))
        throw std::runtime_error(error);
    config.presenters = m_overlays.Presenters();
    // The simulators' time moves with the frames, so every run shows the banner at the same
    // frame whatever the machine's speed.
    config.manualSdkClock = true;
    m_game = std::make_unique<Game>(config);
    GameManager::Instance().LevelSelected = 0;
    if (!m_game->Start(std::string("GamePlay"), error)) throw std::runtime_error(error);
    Engine& e = m_game->engine();
    // Real time is read from the engine's own unscaled time, so it advances with the ticks and not
    // with the wall clock.
    e.SetRealClock([&e] { return e.time().unscaledTime; });
    RenderWorld::Of(e).SetScreenSize(width, height);
    const auto [widthDp, heightDp] = desktop::BannerOverlay::ScreenSizeDp(m_size);
    e.device().NotifyScreenSize(widthDp, heightDp);
    m_overlays.layer.SetArtDir(assets / "art");
    m_textures = std::make_unique<desktop::TextureCache>(sdl, format);
    m_fonts = std::make_unique<desktop::FontCache>(sdl, std::filesystem::path{});
    m_renderer = std::make_unique<desktop::Renderer2D>(sdl, *m_textures, *m_fonts);
    m_drawer = std::make_unique<desktop::FrameDrawer>(*m_renderer, &m_overlays.layer);
    // The hook captures this and uses the drawer, so it must be removed before either goes away.
    m_hook = e.AddPhaseHook(FramePhase::Draw, [this] {
        m_drawer->Draw(m_game->engine());
        m_present();
    });
}

DrawnGame::~DrawnGame() {
    // The drawer and renderer are declared after the game and so destroyed before it; the hook
    // goes first so that no tick can reach them.
    m_game->engine().RemovePhaseHook(m_hook);
    m_overlays.layer.CloseAll();
    m_game->sdk().simulators().Manual()->Shutdown();
}

void DrawnGame::Run(bool jumping) {
    m_running = true;
    m_jumping = jumping;
    InputState& in = InputState::Of(m_game->engine());
    in.ActionPress(InputState::kActionRight);
    if (jumping) in.ActionPress(InputState::kActionJump);
}

bool DrawnGame::Over() {
    const auto* stats = m_game->engine().FindService<LevelRunStats>();
    // Without a stats service the attempt counts as still going.
    return stats && stats->result != LevelRunStats::Result::Playing;
}

void DrawnGame::Restart() {
    GameManager::Instance().LevelSelected = 0;
    std::string error;
    if (!m_game->Start(std::string("GamePlay"), error)) throw std::runtime_error(error);
    // This tick bypasses Frame, so the overlays and the simulators' clock do not advance with it;
    // the buttons are pressed only after it.
    m_game->engine().Tick(kFrame);
    if (m_running) Run(m_jumping);
}

void DrawnGame::Frame() {
    m_overlays.layer.Update(kFrame, m_size);
    m_game->engine().Tick(kFrame);
    m_game->sdk().AdvanceClock(kFrame);
}

void DrawnGame::WarmUp(double seconds) {
    // The count is truncated: kFrame as a float lies slightly above 1/60, so 2 seconds give 119
    // frames, and the extra frame below makes 120.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) Frame();
    m_textures->WaitIdle();
    // Draws with the finished rasters; the second wait covers those this frame asks for itself.
    Frame();
    m_textures->WaitIdle();
}

}  // namespace lh::bench
