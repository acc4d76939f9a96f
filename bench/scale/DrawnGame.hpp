#pragma once
// A game drawn frame by frame as its window draws it: the world, the UI and the platform's
// overlays (the banner, toasts, full-screen ads), the SDK simulators showing themselves through
// the overlays. For the drawing benchmarks; the caller owns the SDL renderer.

#include <SDL2/SDL.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/Game.hpp"
#include "app/ReplayRun.hpp"
#include "platform/desktop/DesktopBannerPresenter.hpp"
#include "platform/desktop/DesktopConsentFormPresenter.hpp"
#include "platform/desktop/DesktopFullScreenPresenter.hpp"
#include "platform/desktop/DesktopToastPresenter.hpp"
#include "platform/desktop/DesktopWifiPickerPresenter.hpp"
#include "platform/desktop/FontCache.hpp"
#include "platform/desktop/FrameDrawer.hpp"
#include "platform/desktop/OverlayLayer.hpp"
#include "platform/desktop/Renderer2D.hpp"
#include "platform/desktop/TextureCache.hpp"

namespace lh::bench {

/// The window's overlays and the presenters the simulators show themselves with (as the
/// game's main makes them); made before the game and gone after it.
struct DrawnOverlays {
    desktop::OverlayLayer layer;
    desktop::DesktopToastPresenter toasts{layer};
    desktop::DesktopWifiPickerPresenter wifi{layer};
    desktop::DesktopBannerPresenter banners{layer};
    desktop::DesktopFullScreenPresenter fullScreen{layer};
    desktop::DesktopConsentFormPresenter consent{layer};

    SdkPresenters Presenters();
};

/// The gameplay scene of the first level, drawn with `sdl` at `width` x `height`.
class DrawnGame {
public:
    /// Loads the gameplay scene from `assets` (level 0); `present` runs after each drawing.
    /// Throws std::runtime_error when the scene does not load.
    DrawnGame(const std::filesystem::path& assets, SDL_Renderer& sdl, std::uint32_t format,
              int width, int height, std::function<void()> present);
    /// Closes the overlays while the simulators still listen.
    ~DrawnGame();
    DrawnGame(const DrawnGame&) = delete;
    DrawnGame& operator=(const DrawnGame&) = delete;

    /// Holds the run button, and the jump button too when `jumping` (the character then
    /// jumps whenever it lands, crossing the gaps).
    void Run(bool jumping);
    /// The attempt ended (won or lost): the panels that follow are not play.
    bool Over();
    /// Loads the gameplay scene again, the buttons held as they were.
    void Restart();
    /// One game frame of 1/60 s: the overlays' update, the engine's tick with the drawing and
    /// presenting in its draw phase, and the simulators' clock.
    void Frame();
    /// Plays `seconds` of frames, then waits until every raster asked for is made, so the
    /// measured frames draw what a player sees after loading (the banner in place).
    void WarmUp(double seconds);

    Engine& engine() { return m_game->engine(); }
    desktop::FrameDrawer& drawer() { return *m_drawer; }
    desktop::TextureCache& textures() { return *m_textures; }
    const desktop::OverlayLayer& overlays() const { return m_overlays.layer; }

private:
    ScratchDataDir m_data;
    DrawnOverlays m_overlays;
    std::unique_ptr<Game> m_game;
    std::unique_ptr<desktop::TextureCache> m_textures;
    std::unique_ptr<desktop::FontCache> m_fonts;
    std::unique_ptr<desktop::Renderer2D> m_renderer;
    std::unique_ptr<desktop::FrameDrawer> m_drawer;
    std::function<void()> m_present;
    Vector2 m_size;
    int m_hook = -1;
    bool m_running = false, m_jumping = false;
};

}  // namespace lh::bench
