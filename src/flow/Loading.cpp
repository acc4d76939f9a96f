#include "flow/Loading.hpp"

#include "gameplay/GameManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void Loading::Register(TypeRegistry& registry) {
    registry.Register<Loading>("Loading").Method("LoadNext", &Loading::LoadNext);
}

void Loading::OnEnable() {
    // A panel may have frozen time before the load; the wait below needs it running.
    Time::SetTimeScale(1);
    Invoke("LoadNext", kLoadDelaySeconds);
}

void Loading::LoadNext() {
    Time::SetTimeScale(1);
    const std::string& scene = engine().ActiveScene().name;
    if (scene == kGamePlayScene)
        gameObject().SetActive(false);
    else if (scene == kLoadingScene)
        engine().LoadScene(GameManager::Instance().loading);
}

}  // namespace lh
