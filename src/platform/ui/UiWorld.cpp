/*
 * Lays out the UI tree on the screen and answers from that layout what is drawn, pressed and
 * focusable. Walk starts at the sorted root canvases and descends through the children, turning
 * anchors into screen rects with a Frame; drawing, hit tests and focus queries are visitors of it,
 * so they agree on order and place. Rects are not cached: a query lays the tree out again. Of must
 * run before these queries, since it stores the engine Walk reads, and it also hooks ProcessInput
 * into the frame and offers keys to the current event system.
 */
#include "platform/ui/UiWorld.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/Graphic.hpp"

namespace lh {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

/// Maps an element's local coordinates (canvas units, origin at its pivot) to screen pixels,
/// and holds the element's rect in those coordinates.
struct Frame {
    // Screen position of the pivot, in pixels.
    Vector2 origin;
    // Pixels per local unit, with the scales of the canvas and of the elements above multiplied
    // in.
    Vector2 scale;
    // Bottom-left corner relative to the pivot, so it is usually negative: -50,-50 for a centred
    // 100 by 100 element.
    Vector2 rectMin;
    Vector2 rectSize;

    Rect ScreenRect() const {
        // A negative scale swaps the corners, so the smaller coordinate and the absolute
        // difference are taken to keep width and height from going negative.
        Vector2 a = origin + Mul(scale, rectMin), b = origin + Mul(scale, rectMin + rectSize);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
};

Frame CanvasFrame(const Canvas& canvas, Vector2 screen) {
    float sf = canvas.ScaleFactorFor(screen);
    // The canvas rect is the screen in canvas units: 1920 by 1080 pixels at factor 2 give 960 by
    // 540.
    return {{0, 0}, {sf, sf}, {0, 0}, screen / sf};
}

Frame ChildFrame(const Frame& parent, const GameObject& child) {
    const auto* rt = child.GetComponent<RectTransform>();
    // The parent's frame is passed on whole, so the local scale of such an object has no effect.
    if (!rt) return parent;
    // Example: in an 800 by 600 parent with its corner at 0,0 and scale 2, default anchors, pivot
    // and size give aMin and aMax 400,300, size 100 by 100 and pivotAt 400,300. The new origin is
    // then 800,600 and, with local scale 1, the screen rect is 700,500 with size 200 by 200.
    Vector2 aMin = parent.rectMin + Mul(rt->anchorMin, parent.rectSize);
    Vector2 aMax = parent.rectMin + Mul(rt->anchorMax, parent.rectSize);
    Vector2 size = aMax - aMin + rt->sizeDelta;
    Vector2 pivotAt = aMin + Mul(aMax - aMin, rt->pivot) + rt->anchoredPosition;
    Vector3 s = child.transform().LocalScale();
    return {parent.origin + Mul(parent.scale, pivotAt), Mul(parent.scale, {s.x, s.y}),
            -Mul(rt->pivot, size), size};
}

// Does not ask whether the canvas above is live, so a canvas nested in a switched-off one does not
// turn into a root.
bool HasCanvasAbove(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

// A live button catches the pointer even without a graphic on its object.
bool CatchesPointer(const GameObject& o) {
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->IsLive() && g->raycastTarget) return true;
    Button* b = o.GetComponent<Button>();
    return b && b->IsLive();
}

using Catchers = std::vector<std::pair<const GameObject*, Rect>>;

/// The live Button a pointer going down at `p` presses, given the pointer catchers.
Button* ButtonOver(const Catchers& catchers, Vector2 p) {
    const GameObject* hit = nullptr;
    // Catchers run back to front, so the search from the end finds the topmost one. That one
    // settles the result: if no button is at or above it, nothing behind it is tried.
    for (auto it = catchers.rbegin(); it != catchers.rend() && !hit; ++it)
        if (it->second.Contains(p)) hit = it->first;
    for (const GameObject* o = hit; o; o = o->parent()) {
        if (Button* b = o->GetComponent<Button>(); b && b->IsLive()) return b;
        // The climb ends at the outermost canvas, after its own object was checked for a button.
        if (o->GetComponent<Canvas>() && !HasCanvasAbove(*o)) break;
    }
    return nullptr;
}

/// Where a button is probed for the pointer, as fractions of its rect: the centre first, then
/// four points around it, so a badge over the middle does not hide the whole button.
constexpr Vector2 kProbePoints[] = {
    {0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};

}  // namespace

UiWorld& UiWorld::Of(Engine& engine) {
    UiWorld& ui = engine.Service<UiWorld>();
    // An unset engine marks the first use, so the hook and the key taker are installed once.
    if (!ui.m_engine) {
        ui.m_engine = &engine;
        engine.AddPhaseHook(
            FramePhase::Input, [&ui] { ui.ProcessInput(); }, kEventOrder);
        // Both are services of the same engine; the input never asks once teardown began.
        InputState::Of(engine).SetKeyTaker([&ui](Key key) {
            // Looked up for every key, because the current event system can change between keys.
            EventSystem* system = ui.CurrentEventSystem();
            return system && system->TakesKey(key);
        });
    }
    return ui;
}

void UiWorld::Add(Canvas& canvas) {
    std::erase_if(m_canvases, [](const Ref<Canvas>& c) { return !c; });
    m_canvases.emplace_back(&canvas);
}

void UiWorld::EventSystemEnabled(EventSystem& system) {
    // Removing it first prevents a double entry and puts a system that is enabled again at the end
    // of the queue.
    EventSystemDisabled(system);
    m_liveSystems.emplace_back(&system);
}

void UiWorld::EventSystemDisabled(EventSystem& system) {
    // Also sweeps out references to destroyed systems.
    std::erase_if(m_liveSystems,
                  [&](const Ref<EventSystem>& s) { return !s || s.Get() == &system; });
}

EventSystem* UiWorld::CurrentEventSystem() const {
    for (auto& ref : m_liveSystems)
        if (EventSystem* s = ref.Get(); s && s->IsLive()) return s;
    return nullptr;
}

std::vector<Canvas*> UiWorld::RootCanvases() const {
    std::vector<Canvas*> out;
    for (auto& ref : m_canvases)
        if (Canvas* c = ref.Get(); c && c->IsLive() && !HasCanvasAbove(c->gameObject()))
            out.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order they were added in: A, B, C with
    // orders 1, 0, 0 come out as B, C, A.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

template <class Visit>
void UiWorld::Walk(Visit&& visit) const {
    Vector2 screen = RenderWorld::Of(*m_engine).ScreenSize();
    auto descend = [&](auto&& self, const GameObject& o, const Frame& frame,
                       GroupState group) -> void {
        // The group state is passed by value, so a group affects its own object and what is below
        // it but not its siblings. Alphas multiply: 0.5 inside 0.5 gives 0.25.
        for (const CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
            if (!g->IsLive()) continue;
            group.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            group.blocksRaycasts = group.blocksRaycasts && g->blocksRaycasts;
        }
        // The parent is visited before its children, which puts children in front; the visitor
        // cannot stop the walk.
        visit(o, frame.ScreenRect(), group);
        for (auto& child : o.children()) {
            if (!child->activeInHierarchy()) continue;
            // A nested canvas that is not live hides its whole subtree. A live one is laid out
            // like any other child, without a scale factor of its own.
            if (auto* nested = child->GetComponent<Canvas>(); nested && !nested->IsLive()) continue;
            self(self, *child, ChildFrame(frame, *child), group);
        }
    };
    for (Canvas* canvas : RootCanvases())
        descend(descend, canvas->gameObject(), CanvasFrame(*canvas, screen), GroupState{});
}

std::vector<UiDrawItem> UiWorld::DrawList() const {
    std::vector<UiDrawItem> out;
    Walk([&](const GameObject& o, const Rect& rect, const GroupState& group) {
        if (group.alpha <= 0) return;
        for (Graphic* g : o.GetComponents<Graphic>())
            if (g->IsLive()) out.push_back({g, rect, group.alpha});
    });
    return out;
}

Catchers UiWorld::PointerCatchers(bool honourGroups) const {
    Catchers out;
    Walk([&](const GameObject& o, const Rect& rect, const GroupState& group) {
        // Alpha is not looked at here, so a fully faded element still catches the pointer unless
        // its group stops blocking raycasts.
        if ((group.blocksRaycasts || !honourGroups) && CatchesPointer(o)) out.emplace_back(&o, rect);
    });
    return out;
}

Button* UiWorld::ButtonAt(Vector2 screenPoint) const {
    return ButtonOver(PointerCatchers(), screenPoint);
}

bool UiWorld::PointerReaches(const Catchers& catchers, const Button& button,
                             const Rect& rect) const {
    Vector2 screen = RenderWorld::Of(*m_engine).ScreenSize();
    for (Vector2 f : kProbePoints) {
        Vector2 p{rect.x + f.x * rect.width, rect.y + f.y * rect.height};
        // A button partly off the screen can still be reached by its other points: with x -60 and
        // width 100 the centre lies at -10, but the points at three quarters lie at 15.
        if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) continue;  // off-screen
        if (ButtonOver(catchers, p) == &button) return true;
    }
    return false;
}

std::vector<FocusTarget> UiWorld::FocusTargets() const {
    std::vector<FocusTarget> out;
    // Gathered once and shared by the probes of all buttons, since gathering is a full walk.
    Catchers catchers = PointerCatchers();
    Walk([&](const GameObject& o, const Rect& rect, const GroupState&) {
        Button* b = o.GetComponent<Button>();
        if (b && b->IsLive() && b->interactable && PointerReaches(catchers, *b, rect))
            out.push_back({b, rect});
    });
    return out;
}

bool UiWorld::ActionButtonInTheOpen(std::string_view action) const {
    // An empty action would otherwise match buttons whose own action is empty.
    if (action.empty()) return false;
    Catchers catchers = PointerCatchers(false);
    bool found = false;
    Walk([&](const GameObject& o, const Rect& rect, const GroupState&) {
        Button* b = o.GetComponent<Button>();
        // A covered match leaves found false, so a later button with the same action still gets
        // its chance.
        if (!found && b && b->IsLive() && b->interactable && b->action == action)
            found = PointerReaches(catchers, *b, rect);
    });
    return found;
}

std::optional<Rect> UiWorld::FocusRectOf(const Button& button) const {
    // Without an engine Of has not run yet, and the walk would have no screen size to read.
    if (!button.IsLive() || !button.interactable || !m_engine) return std::nullopt;
    Catchers catchers = PointerCatchers();
    // The button's own rect, as the walk lays it out (the same as the one it is hit by).
    std::optional<Rect> rect;
    for (auto& [object, r] : catchers)
        if (object == &button.gameObject()) rect = r;
    // No rect means the button's object is missing from the catchers, for instance under a group
    // that does not block raycasts.
    if (!rect || !PointerReaches(catchers, button, *rect)) return std::nullopt;
    return rect;
}

Button* UiWorld::ButtonForAction(std::string_view action) const {
    Button* found = nullptr;
    if (action.empty()) return nullptr;
    // Groups do not matter here: a button faded out or out of the pointer's reach is still
    // pressed by its action.
    Walk([&](const GameObject& o, const Rect&, const GroupState&) {
        Button* b = o.GetComponent<Button>();
        // Later matches overwrite earlier ones; as the walk goes back to front, the topmost
        // remains.
        if (b && b->IsLive() && b->interactable && b->action == action) found = b;
    });
    return found;
}

std::optional<Rect> UiWorld::ScreenRectOf(const GameObject& object, Vector2 screenSize) {
    std::vector<const GameObject*> chain;  // from the object up to the outermost canvas
    const GameObject* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent()) {
        chain.push_back(o);
        // Overwritten at each canvas on the way up, so it ends as the outermost one. Objects above
        // it are cut from the chain afterwards. Whether anything is live plays no part here,
        // unlike in Walk.
        if (o->GetComponent<Canvas>()) root = o;
    }
    if (!root) return std::nullopt;
    while (chain.back() != root) chain.pop_back();
    Frame frame = CanvasFrame(*root->GetComponent<Canvas>(), screenSize);
    // Starts one past the root, whose frame is already the canvas frame, and applies the parents
    // before their children.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) frame = ChildFrame(frame, **it);
    return frame.ScreenRect();
}

void UiWorld::ProcessInput() {
    EventSystem* system = CurrentEventSystem();
    if (!system) return;
    static const std::vector<InputEvent> kNoEvents;
    const InputState* input = m_engine->FindService<InputState>();
    // Process runs even without an input service or events, so the current system is still called
    // in that frame.
    system->Process(input ? input->FrameEvents() : kNoEvents);
}

}  // namespace lh
