#pragma once
// Keyboard and gamepad focus over the UI's buttons: what each key does to the focus, the order
// Tab follows, and the nearest button in a direction.

#include <vector>

#include "platform/input/Key.hpp"
#include "platform/ui/RectTransform.hpp"

namespace lh {

class Button;

/// What a key press does to the focus.
enum class FocusCommand {
    None,      ///< nothing: the key is not a focus key
    Next,      ///< Tab, right shoulder: the next button in order
    Previous,  ///< Shift+Tab, left shoulder: the button before
    Up,        ///< Up arrow, d-pad or stick up: the nearest button above
    Down,      ///< the nearest button below
    Left,      ///< the nearest button to the left
    Right,     ///< the nearest button to the right
    Submit,    ///< Return (keypad Enter too), gamepad A: press the focused button
    Clear,     ///< gamepad B: let go of the focus
};

/// A button that can take the focus, with its rect on the screen (pixels, origin bottom-left).
struct FocusTarget {
    /// The button.
    Button* button = nullptr;
    /// Where it is on the screen.
    Rect rect;
};

/// The choices of focus navigation, apart from the UI state they read. Pure functions.
class FocusNavigator {
public:
    /// How far off the line of a move a candidate may sit before it loses to one further along:
    /// each pixel sideways (outside the focused rect's span) weighs as this many pixels ahead.
    static constexpr float kSidewaysWeight = 2.0f;

    /// The command of `key`; `shift` turns Tab into Previous.
    static FocusCommand CommandOf(Key key, bool shift);
    /// Up, Down, Left or Right.
    static bool IsDirection(FocusCommand command);
    /// The target `step` places after `from` in `targets` (1 next, -1 previous), wrapping round;
    /// when `from` is not among them, the first (step > 0) or the last. Null when there are none.
    static Button* Cycle(const std::vector<FocusTarget>& targets, const Button* from, int step);
    /// The target nearest to `from` whose centre lies past `from`'s edge in `direction` (a
    /// direction command) and no further off to the side (outside `from`'s span) than it lies
    /// that way; `from`'s own button is skipped. Null when none lies that way.
    static Button* Toward(const std::vector<FocusTarget>& targets, const FocusTarget& from,
                          FocusCommand direction);
};

}  // namespace lh
