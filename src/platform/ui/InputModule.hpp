#pragma once
// The switch between the input and the UI event system on the same object.

#include "platform/core/Behaviour.hpp"

namespace lh {

/// Feeds pointer and action events to the event system on its object. While it is not live,
/// that event system ignores all input.
class InputModule : public Behaviour {};

}  // namespace lh
