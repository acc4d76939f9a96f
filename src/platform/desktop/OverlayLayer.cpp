/*
 * Queues overlay requests from other threads and runs, feeds and draws the overlays on the main
 * thread. The request calls only push a closure under the mutex; TakeRequests, run by Update and
 * CloseAll, carries them out. Modals stand in a line whose front one alone gets time, input and
 * drawing, and m_kinds must change in step with m_modals. An answered modal stays in front until
 * Update removes it, which is why the input and draw calls check finished().
 */
#include "platform/desktop/OverlayLayer.hpp"

#include "platform/desktop/BannerOverlay.hpp"
#include "platform/desktop/ConsentFormOverlay.hpp"
#include "platform/desktop/FullScreenAdOverlay.hpp"
#include "platform/desktop/InspectorOverlay.hpp"
#include "platform/desktop/ModalOverlay.hpp"
#include "platform/desktop/Renderer2D.hpp"
#include "platform/desktop/ToastOverlay.hpp"
#include "platform/desktop/WifiPickerOverlay.hpp"
#include "platform/ui/InspectorPanel.hpp"

namespace lh::desktop {

OverlayLayer::OverlayLayer()
    : m_toasts(std::make_unique<ToastOverlay>()), m_banners(std::make_unique<BannerOverlay>()) {}

// Whoever asked for an overlay may be gone by now: what is still open is dropped unanswered.
OverlayLayer::~OverlayLayer() = default;

void OverlayLayer::ShowToast(std::string text, bool isLong) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back([this, text = std::move(text), isLong]() mutable {
        m_toasts->Add(std::move(text), isLong);
    });
}

void OverlayLayer::ShowBanner(const sdk::sim::BannerViewInfo& info) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back([this, info] { m_banners->Show(info); });
}

// Requests run in the order queued, so a banner shown and then removed between two Updates never
// reaches the screen.
void OverlayLayer::RemoveBanner(std::uint64_t viewId) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back([this, viewId] { m_banners->Remove(viewId); });
}

void OverlayLayer::PresentFullScreen(const sdk::sim::FullScreenAdRequest& request,
                                     std::function<void(sdk::sim::FullScreenOutcome)> closed) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back([this, request, closed = std::move(closed)]() mutable {
        m_modals.push_back(std::make_unique<FullScreenAdOverlay>(request, std::move(closed)));
        // The kind goes in with its overlay, at the same index, because modal() finds one by the
        // other.
        m_kinds.push_back(ModalKind::FullScreenAd);
    });
}

void OverlayLayer::PresentConsentForm(std::function<void(sdk::sim::ConsentFormAnswer)> answered) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back([this, answered = std::move(answered)]() mutable {
        m_modals.push_back(std::make_unique<ConsentFormOverlay>(std::move(answered)));
        m_kinds.push_back(ModalKind::ConsentForm);
    });
}

void OverlayLayer::OpenWifiPicker() {
    std::lock_guard lock(m_mutex);
    m_requests.push_back([this] {
        m_modals.push_back(std::make_unique<WifiPickerOverlay>());
        m_kinds.push_back(ModalKind::WifiPicker);
    });
}

void OverlayLayer::SetInspector(InspectorPanel* panel) {
    m_inspector = panel;
    m_inspectorView = panel ? std::make_unique<InspectorOverlay>(*panel) : nullptr;
    // Laid out at once for the last known screen, so a pointer that comes before the next Update
    // finds the buttons placed.
    if (m_inspectorView) m_inspectorView->Layout(m_screen);
}

bool OverlayLayer::Key(lh::Key key) { return m_inspector && m_inspector->HandleKey(key); }

bool OverlayLayer::Wheel(int notches) { return m_inspector && m_inspector->Wheel(notches); }

void OverlayLayer::TakeRequests() {
    std::vector<std::function<void()>> requests;
    {
        std::lock_guard lock(m_mutex);
        // The swap leaves the queue empty: what a running request asks for waits for the next
        // TakeRequests, and the vector being walked does not change.
        requests.swap(m_requests);
    }
    // Outside the lock: a request may run code that asks for more.
    for (auto& r : requests) r();
}

void OverlayLayer::Update(double seconds, Vector2 screen) {
    m_screen = screen;
    TakeRequests();
    m_toasts->Update(seconds);
    // A modal that answered goes; the next in line starts with a fresh clock.
    while (!m_modals.empty() && m_modals.front()->finished()) {
        m_modals.erase(m_modals.begin());
        m_kinds.erase(m_kinds.begin());
        // A press that began on the removed modal must not be released on the next one.
        m_pointerOnModal = false;
    }
    if (!m_modals.empty()) {
        m_modals.front()->Update(seconds);
        m_modals.front()->Layout(screen);
    }
    if (m_inspectorView) m_inspectorView->Layout(screen);
}

// Passes over answered overlays: with a finished ad in front and a consent form behind it, this
// already says ConsentForm, before Update drops the ad.
OverlayLayer::ModalKind OverlayLayer::modal() const {
    for (std::size_t i = 0; i < m_modals.size(); ++i)
        if (!m_modals[i]->finished()) return m_kinds[i];
    return ModalKind::None;
}

bool OverlayLayer::PointerDown(Vector2 point) {
    // The inspector lies over everything, modal overlays included.
    if (m_inspectorView && m_inspectorView->PointerDown(point)) return true;
    if (!m_modals.empty() && !m_modals.front()->finished()) {
        // Placed afresh before the hit test, so the rects match the current screen and the
        // overlay's present state.
        m_modals.front()->Layout(m_screen);
        m_modals.front()->PointerDown(point);
        m_pointerOnModal = true;
        return true;
    }
    if (m_banners->Covers(point, m_screen)) {
        // A count, not a flag: with two fingers down on a banner, both releases are kept from the
        // game.
        ++m_pointersOnBanner;
        return true;
    }
    return false;
}

bool OverlayLayer::PointerUp(Vector2 point) {
    if (m_inspectorView && m_inspectorView->PointerUp(point)) return true;
    if (!m_modals.empty() && m_pointerOnModal) {
        m_pointerOnModal = false;
        // The modal may have finished while the pointer was down, through Back for instance; the
        // release is still taken, since the game never saw the press.
        if (!m_modals.front()->finished()) {
            m_modals.front()->Layout(m_screen);
            m_modals.front()->PointerUp(point);
        }
        return true;
    }
    if (m_pointersOnBanner > 0) {
        --m_pointersOnBanner;
        return true;
    }
    return false;
}

bool OverlayLayer::Back() {
    if (m_modals.empty() || m_modals.front()->finished()) return false;
    m_modals.front()->Back();
    return true;
}

bool OverlayLayer::Confirm() {
    if (m_modals.empty() || m_modals.front()->finished()) return false;
    m_modals.front()->Confirm();
    return true;
}

void OverlayLayer::CloseAll() {
    // Takes in what is still queued, so callers whose overlay never reached the screen are
    // answered too.
    TakeRequests();
    // Each abandon answers its caller, who may ask for more: keep going until none is left.
    while (!m_modals.empty()) {
        // Moved out first, so an answer that calls back into the layer finds an empty line and
        // cannot change the list being walked.
        auto modals = std::move(m_modals);
        m_modals.clear();
        m_kinds.clear();
        for (auto& m : modals)
            if (!m->finished()) m->Abandon();
        TakeRequests();
    }
}

void OverlayLayer::Draw(Renderer2D& renderer) const {
    Vector2 screen = renderer.OutputSize();
    // Later calls cover earlier ones: toasts lie over a modal, and the inspector over both.
    m_banners->Draw(renderer, screen, m_art);
    if (!m_modals.empty() && !m_modals.front()->finished())
        m_modals.front()->Draw(renderer, screen, m_art);
    m_toasts->Draw(renderer, screen, m_art);
    if (m_inspectorView) m_inspectorView->Draw(renderer, m_art);
}

std::string OverlayLayer::CurrentToast() const {
    const std::string* t = m_toasts->current();
    return t ? *t : std::string();
}

bool OverlayLayer::CurrentToastIsLong() const { return m_toasts->currentIsLong(); }

std::vector<sdk::sim::BannerViewInfo> OverlayLayer::Banners() const { return m_banners->Views(); }

Rect OverlayLayer::BannerPlacement(const sdk::sim::BannerViewInfo& info) const {
    return BannerOverlay::Placement(info, m_screen);
}

std::vector<std::pair<std::string, Rect>> OverlayLayer::ModalButtons() const {
    std::vector<std::pair<std::string, Rect>> out;
    if (m_modals.empty() || m_modals.front()->finished()) return out;
    for (const OverlayButton& b : m_modals.front()->buttons())
        if (b.visible) out.emplace_back(b.id, b.rect);
    return out;
}

std::vector<std::pair<std::string, Rect>> OverlayLayer::InspectorButtons() const {
    std::vector<std::pair<std::string, Rect>> out;
    if (!m_inspectorView || !m_inspector->isOpen()) return out;
    for (const OverlayButton& b : m_inspectorView->buttons())
        if (b.visible) out.emplace_back(b.id, b.rect);
    return out;
}

// The front one counts as shown even once finished: three in line give 2 until Update removes it.
std::size_t OverlayLayer::ModalsWaiting() const {
    return m_modals.empty() ? 0 : m_modals.size() - 1;
}

}  // namespace lh::desktop
