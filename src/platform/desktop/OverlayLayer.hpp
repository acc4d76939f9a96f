#pragma once
// What the platform draws over the game, not the game itself: toasts, banner and MREC
// placeholders, full-screen ads, the consent form and the Wi-Fi picker.
//
// The SDK simulators and the Android emulation ask for them from their own threads; every
// request is queued under a lock and carried out on the main thread at the next Update. The
// desktop runner updates, feeds and draws the layer each frame; tests drive it directly.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Math.hpp"
#include "platform/input/Key.hpp"
#include "platform/sdk/sim/BannerPresenter.hpp"
#include "platform/sdk/sim/ConsentFormPresenter.hpp"
#include "platform/sdk/sim/FullScreenPresenter.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {
class InspectorPanel;
}

namespace lh::desktop {

class BannerOverlay;
class InspectorOverlay;
class ModalOverlay;
class Renderer2D;
class ToastOverlay;

/// The overlays of one window. The request calls are safe from any thread; everything else is
/// main-thread only.
class OverlayLayer {
public:
    /// What covers the game now.
    enum class ModalKind { None, FullScreenAd, ConsentForm, WifiPicker };

    /// Nothing shown.
    OverlayLayer();
    /// Drops what is still open without answering: call CloseAll while the callers live.
    ~OverlayLayer();
    OverlayLayer(const OverlayLayer&) = delete;
    OverlayLayer& operator=(const OverlayLayer&) = delete;

    // --- requests, from any thread ------------------------------------------------------------
    /// Queues a toast shown for a short (2 s) or a long (3.5 s) while.
    void ShowToast(std::string text, bool isLong);
    /// Shows a banner-type view, or updates the one with the same id.
    void ShowBanner(const sdk::sim::BannerViewInfo& info);
    /// Takes a banner-type view away; unknown ids are ignored.
    void RemoveBanner(std::uint64_t viewId);
    /// Shows a full-screen ad; `closed` runs once, on the main thread, when the user leaves it.
    void PresentFullScreen(const sdk::sim::FullScreenAdRequest& request,
                           std::function<void(sdk::sim::FullScreenOutcome)> closed);
    /// Shows the consent form; `answered` runs once, on the main thread, with the answer.
    void PresentConsentForm(std::function<void(sdk::sim::ConsentFormAnswer)> answered);
    /// Opens the Wi-Fi picker stand-in.
    void OpenWifiPicker();

    // --- main thread --------------------------------------------------------------------------
    /// The engine's inspector board, drawn over everything while open; null for none. It must
    /// outlive the layer or be taken away first.
    void SetInspector(InspectorPanel* panel);
    /// A key went down: true when the inspector board took it (opening or closing it, or
    /// scrolling while open), so neither a modal overlay nor the game may see it.
    bool Key(lh::Key key);
    /// The mouse wheel turned; true when the open inspector took it.
    bool Wheel(int notches);
    /// Where the UI art lives (the assets folder's "art"); overlays draw their panels with it.
    void SetArtDir(std::filesystem::path art) { m_art = std::move(art); }
    /// Carries out the queued requests and advances the overlays by `seconds` of real time on
    /// a screen of `screen` pixels. Modal overlays wait in line: one shows at a time.
    void Update(double seconds, Vector2 screen);
    /// What covers the game and takes its input now.
    ModalKind modal() const;
    /// A pointer went down at a screen point (pixels, origin bottom-left); true when an overlay
    /// took it, so the game must not see it.
    bool PointerDown(Vector2 point);
    /// A pointer came up; true when it ends a press an overlay took.
    bool PointerUp(Vector2 point);
    /// The back key (Escape, gamepad B); true when a modal overlay took it.
    bool Back();
    /// The confirm key (Return, gamepad A); true when a modal overlay took it.
    bool Confirm();
    /// Ends every open and waiting overlay as if the user walked away: ads close (rewarded ones
    /// unwatched unless their time was over), forms answer Close, so every caller hears back
    /// exactly once. Call it before the callers' objects go (the runner does at its end).
    void CloseAll();
    /// Draws the banners, the toast and the modal overlay on top of everything.
    void Draw(Renderer2D& renderer) const;

    // --- what is shown, for tests and the showcase ---------------------------------------------
    /// The toast on the screen, empty when none.
    std::string CurrentToast() const;
    /// True when the current toast is a long one.
    bool CurrentToastIsLong() const;
    /// The banner-type views on the screen.
    std::vector<sdk::sim::BannerViewInfo> Banners() const;
    /// Where a banner-type view sits on the last screen given to Update.
    Rect BannerPlacement(const sdk::sim::BannerViewInfo& info) const;
    /// The visible buttons of the modal overlay, by id, with their screen rects.
    std::vector<std::pair<std::string, Rect>> ModalButtons() const;
    /// The visible buttons of the open inspector board, by id, with their screen rects.
    std::vector<std::pair<std::string, Rect>> InspectorButtons() const;
    /// Modal overlays waiting behind the one shown.
    std::size_t ModalsWaiting() const;

private:
    void TakeRequests();

    std::unique_ptr<ToastOverlay> m_toasts;
    std::unique_ptr<BannerOverlay> m_banners;
    InspectorPanel* m_inspector = nullptr;
    std::unique_ptr<InspectorOverlay> m_inspectorView;    // of m_inspector
    std::vector<std::unique_ptr<ModalOverlay>> m_modals;  // front is shown
    std::vector<ModalKind> m_kinds;                       // of m_modals
    std::filesystem::path m_art;
    Vector2 m_screen{1280, 720};
    bool m_pointerOnModal = false;  // the press that went down was taken by an overlay
    int m_pointersOnBanner = 0;

    // Requests from other threads, carried out by Update. Guarded by m_mutex.
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_requests;
};

}  // namespace lh::desktop
