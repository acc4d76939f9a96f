// Loading a Tiled level into scene objects, from a side of 75 to 600 tiles: each map fills every
// cell (a 600 x 600 map is 360,000 tiles), and one map object in 36 cells is a coin that names
// the coin before it, so reference resolution is measured too. Two layouts:
//   Solid    every tile solid: the whole layer merges into one collider
//   Checker  solid and decoration tiles alternate: no two solid tiles merge, so half the tiles
//            are colliders of their own (the worst case for the merge and the physics world)
// The time is the whole load: reading and parsing the map, the scene objects, their components
// and fields, the references, and the objects entering the world. It should grow linearly with
// the tiles (the reported complexity).
//
//   bench_scene_io                                  every size of both layouts
//   bench_scene_io --benchmark_filter=Solid/600     one of them

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace {

using namespace lh;
namespace fs = std::filesystem;

constexpr int kCellsPerObject = 36;  // one map object per 6 x 6 cells
constexpr int kTileSize = 32;        // pixels

// The coins' behaviour: a reference to another coin, set from the map object's property.
class Linked : public Behaviour {
public:
    Ref<GameObject> previous;
};

enum class Layout { Solid, Checker };

// A scratch assets folder with a tileset of two image tiles (a solid one and a decoration),
// a coin prefab and one map per benchmark; removed when the program ends.
class BenchAssets {
public:
    BenchAssets()
        : m_dir(fs::temp_directory_path() / ("ledgehop_bench_levels_" + std::to_string(::getpid()))) {
        fs::remove_all(m_dir);
        Write("art/tile.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><rect width="32" height="32"/></svg>)");
        Write("levels/tiles.tsj",
              R"({"name": "tiles", "tilewidth": 32, "tileheight": 32, "tiles": [)"
              R"({"id": 0, "image": "../art/tile.svg"},)"
              R"({"id": 1, "image": "../art/tile.svg", "properties": [{"name": "solid", "type": "bool", "value": false}]}]})");
        Write("prefabs/coin.json",
              R"({"name": "coin", "tag": "Coin", "components": [)"
              R"({"type": "CircleCollider2D", "fields": {"isTrigger": true, "radius": 0.3}}, {"type": "Linked"}]})");
    }
    ~BenchAssets() {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    BenchAssets(const BenchAssets&) = delete;
    BenchAssets& operator=(const BenchAssets&) = delete;

    /// Writes the map of `side` x `side` tiles in `layout`; returns its path in the folder.
    std::string Map(int side, Layout layout) {
        std::string name = std::string("levels/") + (layout == Layout::Solid ? "solid_" : "checker_") +
                           std::to_string(side) + ".tmj";
        if (fs::exists(m_dir / name)) return name;
        std::string data;
        data.reserve(static_cast<std::size_t>(side) * side * 2);
        for (int row = 0; row < side; ++row)
            for (int col = 0; col < side; ++col) {
                bool solid = layout == Layout::Solid || (row + col) % 2 == 0;
                data += solid ? "1," : "2,";
            }
        data.pop_back();
        std::string objects;
        int id = 0;
        for (int cell = 0; cell < side * side; cell += kCellsPerObject) {
            ++id;
            int col = cell % side, row = cell / side;
            objects += (id > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(id) +
                       R"(, "class": "coin", "x": )" + std::to_string(col * kTileSize) +
                       R"(, "y": )" + std::to_string(row * kTileSize) +
                       R"(, "width": 32, "height": 32, "properties": [{"name": "previous", "type": "object", "value": )" +
                       std::to_string(id - 1) + "}]}";
        }
        Write(name, R"({"width": )" + std::to_string(side) + R"(, "height": )" + std::to_string(side) +
                        R"(, "tilewidth": 32, "tileheight": 32, "orientation": "orthogonal",)"
                        R"( "tilesets": [{"firstgid": 1, "source": "tiles.tsj"}], "layers": [)"
                        R"({"type": "tilelayer", "name": "Ground", "width": )" + std::to_string(side) +
                        R"(, "height": )" + std::to_string(side) +
                        R"(, "properties": [{"name": "collides", "type": "bool", "value": true}], "data": [)" +
                        data + "]}," + R"({"type": "objectgroup", "name": "Items", "objects": [)" +
                        objects + "]}]}");
        return name;
    }
    const fs::path& path() const { return m_dir; }

private:
    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((m_dir / relative).parent_path());
        std::ofstream(m_dir / relative, std::ios::binary | std::ios::trunc) << text;
    }
    fs::path m_dir;
};

BenchAssets& Assets() {
    static BenchAssets assets;
    return assets;
}

// An engine that knows the physics and render types and the coins' behaviour.
std::unique_ptr<Engine> MakeEngine() {
    Engine::Options options;
    options.assetsDir = Assets().path();
    auto engine = std::make_unique<Engine>(std::move(options));
    RegisterPhysicsTypes(engine->Registry());
    RegisterRenderTypes(*engine);
    engine->Registry().Register<Linked>("Linked").Field("previous", &Linked::previous);
    engine->NewScene("Bench");
    return engine;
}

template <Layout L>
void LoadLevel(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string map = Assets().Map(side, L);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Engine> engine = MakeEngine();
        state.ResumeTiming();

        std::string error = SceneLoader::Of(*engine).BuildObjects(
            nlohmann::json::array({{{"name", "Level"}, {"level", map}}}), "bench");

        state.PauseTiming();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        engine.reset();  // the teardown is not part of the load
        state.ResumeTiming();
    }
    state.SetComplexityN(static_cast<std::int64_t>(side) * side);
    state.counters["tiles"] = static_cast<double>(side) * side;
}

}  // namespace

BENCHMARK(LoadLevel<Layout::Solid>)
    ->Name("Solid")
    ->Arg(75)
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(LoadLevel<Layout::Checker>)
    ->Name("Checker")
    ->Arg(75)
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
