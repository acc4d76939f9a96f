#pragma once
// What behaviours ask of the input: keys, touches and named actions of the running engine.

#include <string_view>

#include "platform/input/Key.hpp"

namespace lh {

/// Static access to the running engine's InputState for the system's code.
class Input {
public:
    /// Fingers on the screen in this frame.
    static int touchCount();
    /// Whether the device reports more than one finger at a time.
    static bool multiTouchEnabled();
    /// Says whether the device reports more than one finger.
    static void SetMultiTouchEnabled(bool enabled);
    /// The key is held.
    static bool GetKey(Key key);
    /// The key went down in this frame (true for this one frame only).
    static bool GetKeyDown(Key key);
    /// The key went up in this frame.
    static bool GetKeyUp(Key key);
    /// A keyboard key bound to `action` went down in this frame (and no key capture or focus
    /// took it): the key-down test of a key the player may rebind, e.g. jump's Space.
    static bool GetKeyboardKeyDown(std::string_view action);
    /// The named action ("left", "right", "jump", "pause") is held by a key or another source.
    static bool GetAction(std::string_view action);
    /// The action went down in this frame.
    static bool GetActionDown(std::string_view action);
    /// The action went up in this frame.
    static bool GetActionUp(std::string_view action);
};

}  // namespace lh
