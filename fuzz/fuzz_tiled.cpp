// Tiled levels: the input is written as a map (.tmj) into a copy of the assets folder, whose
// tileset (levels/ground.tsj) and art it may name, and an object of a fresh engine's scene
// takes it as its "level", as the gameplay scene's level roots do. Map objects of class
// "marker" become instances of a prefab whose behaviour has fields of several kinds, so object
// properties reach the field codecs; other classes name the real prefabs, whose game behaviours
// are not registered here and stop the load with an error, as any unknown type does.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzScratch.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/Engine.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/scene_io/SceneLoader.hpp"
#include "platform/scene_io/TiledLevel.hpp"

namespace lh {
namespace {

class Marker : public Behaviour {
public:
    int value = 0;
    std::string label;
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> items;
    Color tint;
};

void LoadMap() {
    Engine::Options options;
    options.assetsDir = fuzz::ScratchAssets();
    Engine engine(std::move(options));
    RegisterPhysicsTypes(engine.Registry());
    RegisterRenderTypes(engine);
    engine.Registry()
        .Register<Marker>("Marker")
        .Field("value", &Marker::value)
        .Field("label", &Marker::label)
        .Field("target", &Marker::target)
        .Field("items", &Marker::items)
        .Field("tint", &Marker::tint);
    SceneLoader& loader = SceneLoader::Of(engine);
    RegisterTiledLevels(loader);
    std::string error;
    if (!loader.LoadBuildSettings(error)) return;
    engine.NewScene("Fuzz");
    error = loader.BuildObjects(
        nlohmann::json::parse(R"([{"name": "Level", "level": "levels/fuzz.tmj"}])"), "fuzz");
    engine.Run(2);
}

}  // namespace
}  // namespace lh

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lh::fuzz::QuietLog();
    std::ofstream(lh::fuzz::ScratchAssets() / "prefabs/marker.json")
        << R"({"name": "Marker", "components": [{"type": "Marker"}, {"type": "BoxCollider2D"}]})";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lh::fuzz::WriteScratch("assets/levels/fuzz.tmj", data, size);
    lh::LoadMap();
    return 0;
}
