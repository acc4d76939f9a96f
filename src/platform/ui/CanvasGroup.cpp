#include "platform/ui/CanvasGroup.hpp"

// The group is data the UI walk reads; it has no handlers of its own.
