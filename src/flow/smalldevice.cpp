#include "flow/smalldevice.hpp"

#include "platform/core/Device.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

namespace {

constexpr float kMegabytesPerGigabyte = 1024.0f;

// The shared instance belongs to the running engine, so each engine starts without one.
struct SmallDeviceState final : EngineService {
    Ref<smalldevice> instance;
};

}  // namespace

void smalldevice::Register(TypeRegistry& registry) {
    registry.Register<smalldevice>("smalldevice").Field("obj", &smalldevice::obj);
}

smalldevice* smalldevice::Instance() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    const SmallDeviceState* state = engine->FindService<SmallDeviceState>();
    return state ? state->instance.Get() : nullptr;
}

void smalldevice::Awake() {
    auto& state = engine().Service<SmallDeviceState>();
    if (smalldevice* first = state.instance.Get(); first && first != this) {
        m_removed = true;
        engine().Destroy(gameObject());
        return;
    }
    state.instance = this;
    engine().DontDestroyOnLoad(gameObject());
}

void smalldevice::Start() {
    if (m_removed) return;
    if (!obj) {
        Log::Error("smalldevice on \"" + gameObject().Path() + "\": obj is not set");
        return;
    }
    const int megabytes = engine().device().SystemMemoryMB();
    // An unreadable size (0, already warned about by the device) is no evidence of a small
    // device: keep `obj` shown rather than switch ads off for everyone on such a system.
    const bool low = megabytes > 0 && megabytes / kMegabytesPerGigabyte <= kLowMemoryLimitGB;
    if (low) {
        obj->SetActive(false);
        Log::Debug(kLowMemoryLine);
    } else {
        obj->SetActive(true);
    }
}

}  // namespace lh
