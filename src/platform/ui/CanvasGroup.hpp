#pragma once
// Fades or hides a whole UI subtree and takes it out of the pointer's reach, while its buttons
// stay live (so their named actions still press them).

#include "platform/core/Behaviour.hpp"

namespace lh {

/// Applies to its own object and everything below it; nested groups multiply their alpha and
/// any one of them that does not block raycasts frees the subtree from the pointer. Takes
/// effect while live.
class CanvasGroup : public Behaviour {
public:
    /// Opacity of every graphic below, 0..1 (values outside are clamped where it is used); at 0
    /// nothing below is drawn.
    float alpha = 1;
    /// Off: nothing below catches a pointer or takes the keyboard focus; buttons below are
    /// still pressed by their named action.
    bool blocksRaycasts = true;
};

}  // namespace lh
