#pragma once
// The engine's input: what the feeder (desktop back-end, headless runner, replay) reported, turned
// into per-frame state at the start of each frame.
//
// Feeding: call PressKey, PointerDown, TouchBegin, ActionPress ... between frames, or from an
// Input-phase hook ordered before kApplyOrder. Events queue up and are applied, in the order
// they came, at the start of the next frame; "went down this frame" holds for that one frame.
//
// Screen points are pixels with the origin at the bottom-left corner of the screen, y up.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/Math.hpp"
#include "platform/input/Key.hpp"

namespace lh {

/// One applied event of the current frame, as the UI event system reads them.
struct InputEvent {
    /// What happened.
    enum class Type { KeyDown, KeyUp, PointerDown, PointerUp, ActionDown, ActionUp };
    /// Which kind of event this is.
    Type type = Type::KeyDown;
    /// KeyDown, KeyUp: the key.
    Key key = Key::None;
    /// PointerDown, PointerUp: negative for mouse buttons, the finger id for touches.
    int pointerId = 0;
    /// PointerDown, PointerUp: the screen point.
    Vector2 position;
    /// ActionDown, ActionUp: the action's name.
    std::string action;
    /// KeyDown, KeyUp: the key taker took the key; it drives no action while it is held.
    bool taken = false;
    /// KeyDown: a key capture caught the key (taken too); it is no focus key either.
    bool captured = false;
};

/// The kind of device an input came from.
enum class InputDevice { None, Keyboard, Gamepad, Mouse, Touch };

/// Per-engine input state. Main thread only.
class InputState : public EngineService {
public:
    /// Order of the Input-phase hook that applies queued events; feed before it.
    static constexpr int kApplyOrder = -100;
    /// Pointer id of the left, right and middle mouse buttons.
    static constexpr int kMouseLeft = -1, kMouseRight = -2, kMouseMiddle = -3;
    /// The named actions of the game; keys, gamepad buttons and on-screen buttons map onto them.
    static constexpr const char* kActionLeft = "left";
    static constexpr const char* kActionRight = "right";
    static constexpr const char* kActionJump = "jump";
    static constexpr const char* kActionPause = "pause";

    /// Asked as a key goes down (when its press is applied): true takes the key from its action
    /// bindings until it is released. The UI's focus takes Return to press the focused button.
    using KeyTaker = std::function<bool(Key)>;

    /// Starts with the default key bindings: arrows, A/D, the d-pad and the stick run; Space,
    /// Up and GamepadA jump; Escape, P and GamepadStart pause.
    InputState();
    /// The input state of `engine`, hooked into its frame on first use.
    static InputState& Of(Engine& engine);

    // --- feeding (applied at the start of the next frame) ------------------------------------
    /// A key went down; a press of a held key (auto-repeat) has no effect.
    void PressKey(Key key);
    /// Releasing a key that is not held has no effect (normal after a focus change).
    void ReleaseKey(Key key);
    /// A mouse (or pen) button went down at a screen point. `pointerId` must be negative
    /// (kMouseLeft ...); non-negative ids belong to touches and are refused with an error.
    void PointerDown(Vector2 screenPoint, int pointerId = kMouseLeft);
    /// The mouse button went up; one that is not down has no effect.
    void PointerUp(Vector2 screenPoint, int pointerId = kMouseLeft);
    /// A finger touched the screen; it counts in touchCount and acts as UI pointer `fingerId`.
    /// With multi-touch off, a finger beyond the first is ignored. A finger that is already down
    /// is refused with a warning.
    void TouchBegin(int fingerId, Vector2 screenPoint);
    /// The finger left the screen; an unknown finger is refused with a warning.
    void TouchEnd(int fingerId, Vector2 screenPoint);
    /// A gamepad (or any other source) pressed a named action; presses of several sources add
    /// up and the action is held until each released it.
    void ActionPress(std::string_view action);
    /// Ends one press of ActionPress; a release without a press has no effect.
    void ActionRelease(std::string_view action);

    // --- settings ----------------------------------------------------------------------------
    /// Whether the device reports more than one finger; true by default.
    void SetMultiTouchEnabled(bool enabled) { m_multiTouch = enabled; }
    /// Whether more than one finger counts.
    bool multiTouchEnabled() const { return m_multiTouch; }
    /// Says whether the device's only input is its touch screen (a phone with neither keyboard
    /// nor gamepad); false by default, as on the desktop.
    void SetTouchOnly(bool touchOnly) { m_touchOnly = touchOnly; }
    /// Whether the device's only input is its touch screen.
    bool touchOnly() const { return m_touchOnly; }
    /// Makes `key` also drive `action`. Bindings count: binding the same pair twice needs two
    /// unbinds. Changes take effect at the start of the next frame.
    void BindKey(Key key, std::string action);
    /// Removes one binding of the pair; false when there was none.
    bool UnbindKey(Key key, std::string_view action);
    /// Removes every key binding, the defaults included.
    void ClearKeyBindings() { m_bindings.clear(); }
    /// Sets the one key taker (empty: none, every key drives its bindings). Keys taken before
    /// stay taken until released.
    void SetKeyTaker(KeyTaker taker) { m_keyTaker = std::move(taker); }
    /// Makes `action` driven by exactly `keys`: its other key bindings go, the defaults
    /// included. Takes effect at the start of the next frame, as BindKey.
    void SetActionKeys(std::string_view action, const std::vector<Key>& keys);
    /// Waits for one key: the next key that goes down is kept for TakeCapturedKey and drives
    /// neither its actions nor the focus until it is released (a rebinding screen asks for a
    /// key this way). A key caught and not yet taken is dropped.
    void CaptureNextKey();
    /// Stops waiting; a key caught and not yet taken is dropped.
    void CancelKeyCapture();
    /// True from CaptureNextKey until a key was caught or the wait was cancelled.
    bool capturingKey() const { return m_capture == Capture::Waiting; }
    /// The key the capture caught, once; empty while there is none.
    std::optional<Key> TakeCapturedKey();

    // --- state of the current frame ----------------------------------------------------------
    /// The key is held.
    bool GetKey(Key key) const { return m_heldKeys.contains(key); }
    /// True only during the frame in which the key went down.
    bool GetKeyDown(Key key) const { return m_keysDown.contains(key); }
    /// True only during the frame in which the key went up.
    bool GetKeyUp(Key key) const { return m_keysUp.contains(key); }
    /// A keyboard key (not a Gamepad key) bound to `action` went down in this frame and was
    /// not taken.
    bool KeyboardKeyWentDown(std::string_view action) const;
    /// Fingers on the screen.
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    /// The action is held by a bound key or a direct press.
    bool GetAction(std::string_view action) const;
    /// The action went down in this frame.
    bool GetActionDown(std::string_view action) const;
    /// The action went up in this frame.
    bool GetActionUp(std::string_view action) const;
    /// When `device` was last used: the ordinal of its last key press, mouse button press or
    /// touch among all such presses applied by this engine (the first is 1); 0 when never.
    /// Gamepad buttons and stick are Gamepad. Releases and direct action presses
    /// (ActionPress) name no device and count for none.
    long lastUse(InputDevice device) const;
    /// The device used last; None before any press.
    InputDevice lastDevice() const { return m_lastDevice; }
    /// Key, pointer and action events applied this frame, in order.
    const std::vector<InputEvent>& FrameEvents() const { return m_frameEvents; }

    /// Applies the queued events; the Input-phase hook calls it once per frame.
    void BeginFrame();

private:
    struct Pending {
        enum class Kind {
            KeyPress,
            KeyRelease,
            PointerDown,
            PointerUp,
            TouchBegin,
            TouchEnd,
            ActionPress,
            ActionRelease
        };
        Pending(Kind k, Key keyPressed = Key::None, int pointer = 0, Vector2 at = {},
                std::string name = {})
            : kind(k), key(keyPressed), id(pointer), position(at), action(std::move(name)) {}
        Kind kind;
        Key key;
        int id;
        Vector2 position;
        std::string action;
    };

    void Apply(const Pending& event);
    /// Held now by any bound key or direct press.
    bool ActionHeldNow(const std::string& action) const;
    /// Emits ActionDown/ActionUp for `action` when its held state changed.
    void SyncAction(const std::string& action);
    std::vector<std::string> ActionsOf(Key key) const;

    enum class Capture { Off, Waiting, Caught };

    bool m_multiTouch = true;
    Capture m_capture = Capture::Off;
    Key m_capturedKey = Key::None;
    bool m_touchOnly = false;
    InputDevice m_lastDevice = InputDevice::None;
    long m_uses = 0;  // presses applied that name a device
    std::map<InputDevice, long> m_lastUse;
    void Used(InputDevice device);
    std::vector<Pending> m_queue;
    std::vector<std::pair<Key, std::string>> m_bindings;
    KeyTaker m_keyTaker;
    std::set<Key> m_heldKeys, m_keysDown, m_keysUp;
    std::set<Key> m_takenKeys;  // held keys the taker took: they hold no action
    std::map<int, Vector2> m_touches;
    std::set<int> m_ignoredTouches;  // fingers refused while multi-touch was off
    std::set<int> m_heldPointers;
    std::map<std::string, int, std::less<>> m_directPresses;
    std::map<std::string, bool, std::less<>> m_actionHeld;  // as last reported
    std::set<std::string, std::less<>> m_actionsDown, m_actionsUp;
    std::vector<InputEvent> m_frameEvents;
};

}  // namespace lh
