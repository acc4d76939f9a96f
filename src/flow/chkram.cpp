#include "flow/chkram.hpp"

#include <string>

#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/tween/Tween.hpp"

namespace lh {

namespace {
constexpr int kMegabytesPerGigabyte = 1024;
constexpr float kFullScale = 1.0f;
}  // namespace

void chkram::Register(TypeRegistry& registry) {
    registry.Register<chkram>("chkram")
        .Field("obj", &chkram::obj)
        .Field("obj2", &chkram::obj2)
        .Method("seton", &chkram::seton);
}

void chkram::Start() {
    Log::Debug(std::to_string(engine().device().SystemMemoryMB() / kMegabytesPerGigabyte));
    Invoke("seton", kShowDelaySeconds);
}

void chkram::seton() {
    if (obj)
        obj->SetActive(true);
    else
        Log::Error("chkram on \"" + gameObject().Path() + "\": obj is not set");
    if (!obj2) {
        // Without the pop-in there is nothing to wait for: go on to the menu.
        Log::Error("chkram on \"" + gameObject().Path() + "\": obj2 is not set");
        engine().LoadScene(kMainMenuIndex);
        return;
    }
    // Each step starts in the completion of the one before; the second tween ends where the
    // first did and serves as a hold.
    Ref<GameObject> popIn = obj2;
    Engine* eng = &engine();
    tween::Scale(obj2->transform(), kFullScale, kPopInSeconds).OnComplete([popIn, eng] {
        if (!popIn) return;
        popIn->SetActive(true);
        tween::Scale(popIn->transform(), kFullScale, kHoldSeconds).OnComplete([eng] {
            eng->LoadScene(kMainMenuIndex);
        });
    });
}

}  // namespace lh
