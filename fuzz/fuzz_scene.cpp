// Scene and prefab files: the input is written as a scene file and as a prefab file of a copy
// of the assets folder, built into a fresh engine the way a scene load builds it (then instanced
// as a prefab), and the engine runs two frames so what the objects do when they wake is reached.
// Every engine type a scene of the platform layer can name is registered, with one behaviour
// holding a field of every kind; the game's own behaviours stay out to keep the build small.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzScratch.hpp"
#include "platform/audio/AudioTypes.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/CallList.hpp"
#include "platform/core/Engine.hpp"
#include "platform/input/InputTypes.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/scene_io/TiledLevel.hpp"
#include "platform/ui/UiTypes.hpp"

namespace lh {
namespace {

enum class Mood { Calm, Angry };

class Target : public Behaviour {
public:
    int calls = 0;
    void Ping() { ++calls; }
    void TakeInt(int v) { calls += v; }
    void TakeString(const std::string& v) { calls += static_cast<int>(v.size()); }
};

// One field of each kind the field codecs read.
class Everything : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Color tint;
    Mood mood = Mood::Calm;
    std::vector<int> steps;
    Ref<GameObject> buddy;
    Ref<Target> target;
    std::vector<Ref<GameObject>> others;
    std::shared_ptr<PrefabAsset> spawn;
    CallList onClick;
};

void RegisterTypes(Engine& engine) {
    RegisterPhysicsTypes(engine.Registry());
    RegisterRenderTypes(engine);
    RegisterAudioTypes(engine);
    RegisterUiTypes(engine);
    RegisterInputTypes(engine);
    engine.Registry()
        .Register<Target>("Target")
        .Method("Ping", &Target::Ping)
        .Method("TakeInt", &Target::TakeInt)
        .Method("TakeString", &Target::TakeString);
    engine.Registry()
        .Register<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("label", &Everything::label)
        .Field("offset", &Everything::offset)
        .Field("tint", &Everything::tint)
        .Field("mood", &Everything::mood)
        .Field("steps", &Everything::steps)
        .Field("buddy", &Everything::buddy)
        .Field("target", &Everything::target)
        .Field("others", &Everything::others)
        .Field("spawn", &Everything::spawn)
        .Field("onClick", &Everything::onClick);
}

void BuildInFreshEngine(const std::string& how) {
    Engine::Options options;
    options.assetsDir = fuzz::ScratchAssets();
    Engine engine(std::move(options));
    RegisterTypes(engine);
    SceneLoader& loader = SceneLoader::Of(engine);
    RegisterTiledLevels(loader);
    std::string error;
    if (!loader.LoadBuildSettings(error)) return;
    engine.NewScene("Fuzz");
    if (how == "scene")
        error = loader.BuildSceneFile("scenes/fuzz.json");
    else
        error = loader.BuildObjects(nlohmann::json::parse(R"([{"prefab": "prefabs/fuzz.json"}])"),
                                    "fuzz");
    engine.Run(2);
}

}  // namespace
}  // namespace lh

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lh::fuzz::QuietLog();
    lh::fuzz::ScratchAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lh::fuzz::WriteScratch("assets/scenes/fuzz.json", data, size);
    lh::fuzz::WriteScratch("assets/prefabs/fuzz.json", data, size);
    lh::BuildInFreshEngine("scene");
    lh::BuildInFreshEngine("prefab");
    return 0;
}
