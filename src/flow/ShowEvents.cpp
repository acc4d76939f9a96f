/*
 * Turns the behaviour's enable callback into a call of the registered onShow list.
 */
#include "flow/ShowEvents.hpp"

#include "platform/core/TypeRegistry.hpp"

namespace lh {

void ShowEvents::Register(TypeRegistry& registry) {
    registry.Register<ShowEvents>("ShowEvents").Field("onShow", &ShowEvents::onShow);
}

void ShowEvents::OnEnable() { onShow.Invoke(); }

}  // namespace lh
