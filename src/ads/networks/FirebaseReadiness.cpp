/*
 * Keeps one atomic flag per engine as an engine service; the flag sits on the heap, so a shared
 * holder can still use it after the service is gone.
 */
#include "ads/networks/FirebaseReadiness.hpp"

#include "platform/core/Engine.hpp"

namespace lh {

namespace {

struct FirebaseReadinessState final : EngineService {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

std::atomic<bool>& FirebaseReadiness::Flag() {
    return *Engine::Current().Service<FirebaseReadinessState>().flag;
}

std::shared_ptr<std::atomic<bool>> FirebaseReadiness::SharedFlag() {
    return Engine::Current().Service<FirebaseReadinessState>().flag;
}

}  // namespace lh
