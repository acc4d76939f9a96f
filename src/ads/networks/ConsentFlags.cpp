/*
 * Keeps both flags in an engine service and returns references, so callers read and write the
 * running engine's own values.
 */
#include "ads/networks/ConsentFlags.hpp"

#include "platform/core/Engine.hpp"

namespace lh {

namespace {
struct ConsentFlagState : EngineService {
    bool isPersonalized = true;
    bool isEurArea = false;
};
}  // namespace

bool& ConsentFlags::isPersonalized() {
    return Engine::Current().Service<ConsentFlagState>().isPersonalized;
}

bool& ConsentFlags::isEurArea() { return Engine::Current().Service<ConsentFlagState>().isEurArea; }

}  // namespace lh
