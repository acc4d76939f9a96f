#include "platform/ui/FocusNavigator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lh {

namespace {

/// Gap between the spans [aMin, aMax] and [bMin, bMax]; 0 when they overlap.
float SpanGap(float aMin, float aMax, float bMin, float bMax) {
    return std::max({0.0f, bMin - aMax, aMin - bMax});
}

}  // namespace

FocusCommand FocusNavigator::CommandOf(Key key, bool shift) {
    switch (key) {
        case Key::Tab: return shift ? FocusCommand::Previous : FocusCommand::Next;
        case Key::GamepadRightShoulder: return FocusCommand::Next;
        case Key::GamepadLeftShoulder: return FocusCommand::Previous;
        case Key::UpArrow:
        case Key::GamepadDpadUp:
        case Key::GamepadStickUp: return FocusCommand::Up;
        case Key::DownArrow:
        case Key::GamepadDpadDown:
        case Key::GamepadStickDown: return FocusCommand::Down;
        case Key::LeftArrow:
        case Key::GamepadDpadLeft:
        case Key::GamepadStickLeft: return FocusCommand::Left;
        case Key::RightArrow:
        case Key::GamepadDpadRight:
        case Key::GamepadStickRight: return FocusCommand::Right;
        case Key::Return:
        case Key::GamepadA: return FocusCommand::Submit;
        case Key::GamepadB: return FocusCommand::Clear;
        default: return FocusCommand::None;
    }
}

bool FocusNavigator::IsDirection(FocusCommand command) {
    return command == FocusCommand::Up || command == FocusCommand::Down ||
           command == FocusCommand::Left || command == FocusCommand::Right;
}

Button* FocusNavigator::Cycle(const std::vector<FocusTarget>& targets, const Button* from,
                              int step) {
    if (targets.empty()) return nullptr;
    auto n = static_cast<long>(targets.size());
    auto it = std::find_if(targets.begin(), targets.end(),
                           [&](const FocusTarget& t) { return t.button == from; });
    if (it == targets.end()) return (step > 0 ? targets.front() : targets.back()).button;
    long at = ((it - targets.begin() + step) % n + n) % n;
    return targets[static_cast<std::size_t>(at)].button;
}

Button* FocusNavigator::Toward(const std::vector<FocusTarget>& targets, const FocusTarget& from,
                               FocusCommand direction) {
    // Screen y points up: Up is +y.
    bool vertical = direction == FocusCommand::Up || direction == FocusCommand::Down;
    float sign = (direction == FocusCommand::Up || direction == FocusCommand::Right) ? 1 : -1;
    Vector2 c = from.rect.center();
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    float bestOffLine = std::numeric_limits<float>::infinity();
    for (const FocusTarget& t : targets) {
        if (t.button == from.button) continue;
        Vector2 p = t.rect.center();
        float ahead = sign * (vertical ? p.y - c.y : p.x - c.x);
        // Only what lies past the focused rect's edge counts as that way: a wide button does not
        // go "left" to the one above its left end.
        if (ahead <= (vertical ? from.rect.height : from.rect.width) / 2) continue;
        // Sideways distance counts only outside the focused rect's span, so a whole row (or
        // column) lined up with it ranks by distance alone.
        float sideways = vertical
                             ? SpanGap(from.rect.x, from.rect.max().x, t.rect.x, t.rect.max().x)
                             : SpanGap(from.rect.y, from.rect.max().y, t.rect.y, t.rect.max().y);
        if (sideways > ahead) continue;  // more off to the side than that way
        float score = ahead + kSidewaysWeight * sideways;
        float offLine = std::fabs(vertical ? p.x - c.x : p.y - c.y);
        if (score < bestScore || (score == bestScore && offLine < bestOffLine)) {
            best = t.button;
            bestScore = score;
            bestOffLine = offLine;
        }
    }
    return best;
}

}  // namespace lh
