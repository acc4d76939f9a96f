#pragma once
// The engine's UI state: canvases and event systems, layout of elements on the screen, what a
// screen point hits, and the Input-phase hook that feeds the current event system.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/Math.hpp"
#include "platform/input/InputState.hpp"
#include "platform/ui/FocusNavigator.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {

class Button;
class Canvas;
class EventSystem;
class Graphic;

/// A UI element to draw, with its rect on the screen.
struct UiDrawItem {
    /// A Text or an Image (or another Graphic).
    Graphic* graphic = nullptr;
    /// Where it is drawn, in screen pixels.
    Rect rect;
    /// Opacity the CanvasGroups above it give it, in (0, 1]; the graphic's colour is drawn
    /// with its alpha multiplied by this.
    float alpha = 1;
};

/// Per-engine UI state, read by the desktop back-end. Main thread only.
class UiWorld : public EngineService {
public:
    /// Input-phase order of event handling: after the input applied its events.
    static constexpr int kEventOrder = InputState::kApplyOrder + 100;

    /// The UI of `engine`, hooked into its frame on first use; it becomes the key taker of
    /// the engine's input (the current event system's focus takes its keys).
    static UiWorld& Of(Engine& engine);

    /// Remembers a canvas; destroyed ones drop out by themselves.
    void Add(Canvas& canvas);
    /// An event system became live / stopped being live.
    void EventSystemEnabled(EventSystem& system);
    void EventSystemDisabled(EventSystem& system);
    /// The live event system that became live first; null when there is none.
    EventSystem* CurrentEventSystem() const;

    /// Live canvases that are not inside another canvas, back to front (sortingOrder, then the
    /// order they first became active).
    std::vector<Canvas*> RootCanvases() const;
    /// Live graphics under live canvases, back to front, with their screen rects.
    std::vector<UiDrawItem> DrawList() const;
    /// The live Button that a pointer going down at `screenPoint` would press: the nearest at or
    /// above the topmost raycast target there (interactable or not); null when none.
    Button* ButtonAt(Vector2 screenPoint) const;
    /// The topmost live, interactable Button whose action is `action`; null when none.
    Button* ButtonForAction(std::string_view action) const;
    /// Buttons the keyboard and gamepad focus may go to: live, interactable, and pressed by a
    /// pointer going down at one of a few points of theirs on the screen (so not covered by a
    /// blocker or a later canvas), in hierarchy order back to front, with their screen rects.
    std::vector<FocusTarget> FocusTargets() const;
    /// Whether a live, interactable Button with `action` lies in the open: a pointer going down
    /// on it would press it were no CanvasGroup to take it out of the pointer's reach (so not
    /// one covered by a panel or a later canvas). Hidden run buttons still run by their keys.
    bool ActionButtonInTheOpen(std::string_view action) const;
    /// `button` is one of FocusTargets(), with that rect; empty when it is not.
    std::optional<Rect> FocusRectOf(const Button& button) const;

    /// Screen rect of `object` for a screen of `screenSize` pixels; empty when it is not under
    /// a Canvas.
    static std::optional<Rect> ScreenRectOf(const GameObject& object, Vector2 screenSize);

    /// Feeds this frame's input events to the current event system; the hook calls it.
    void ProcessInput();

private:
    /// What the CanvasGroups at and above an element say about it.
    struct GroupState {
        float alpha = 1;           ///< product of the groups' alphas, clamped to 0..1 each
        bool blocksRaycasts = true;  ///< false when any group above does not block
    };
    /// Visits the elements of every root canvas back to front with their screen rects and
    /// group state.
    template <class Visit>
    void Walk(Visit&& visit) const;
    /// Objects that catch the pointer, back to front, with their screen rects.
    /// `honourGroups` false: as if every CanvasGroup blocked raycasts.
    std::vector<std::pair<const GameObject*, Rect>> PointerCatchers(bool honourGroups = true) const;
    /// Whether a pointer going down at one of the sample points of `rect` presses `button`.
    bool PointerReaches(const std::vector<std::pair<const GameObject*, Rect>>& catchers,
                        const Button& button, const Rect& rect) const;

    Engine* m_engine = nullptr;
    std::vector<Ref<Canvas>> m_canvases;
    std::vector<Ref<EventSystem>> m_liveSystems;  // in the order they became live
};

}  // namespace lh
