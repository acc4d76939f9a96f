#pragma once
// Worlds for the menu, hand shop, skin and settings tests.
//
// FlowWorld: an engine on the real assets whose build list has the game's scene names, each
// built empty and counted, so a test sees which scene a behaviour loads and how often.
// MenuGame: the whole game on a temporary data directory, started at "0.Main Menu".

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Game.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene_io/SceneLoader.hpp"

namespace lh::test {

inline std::filesystem::path AssetsDir() {
    return std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";
}

class FlowWorld {
public:
    static constexpr const char* kScenes[] = {"Startup", "0.Main Menu", "GamePlay",
                                              "LevelSelection", "Loading", "AdsTest"};

    FlowWorld() {
        Engine::Options options;
        options.assetsDir = AssetsDir();
        engine = std::make_unique<Engine>(std::move(options));
        RegisterAllTypes(*engine);
        std::vector<SceneEntry> list;
        for (const char* name : kScenes)
            list.push_back({name, [this, name](Engine&) {
                                ++loads[name];
                                return std::string();
                            }});
        engine->SetBuildList(std::move(list));
    }

    /// Makes `scene` the active scene (not counted as a load) and builds `objects` into it.
    void Build(const std::string& scene, const nlohmann::json& objects) {
        engine->NewScene(scene);
        std::string error = SceneLoader::Of(*engine).BuildObjects(objects, "test");
        ASSERT_EQ(error, "");
    }

    void Frames(int n) { engine->Run(n); }
    void Seconds(float s) { engine->RunFor(s); }

    template <class T>
    T* Find(const std::string& object) {
        GameObject* o = engine->Find(object);
        return o ? o->GetComponent<T>() : nullptr;
    }

    int LoadsOf(const std::string& scene) const {
        auto it = loads.find(scene);
        return it == loads.end() ? 0 : it->second;
    }
    int TotalLoads() const {
        int n = 0;
        for (auto& [k, v] : loads) n += v;
        return n;
    }

    std::unique_ptr<Engine> engine;
    std::map<std::string, int> loads;
};

/// The game on its own data directory; removed when the test ends.
class MenuGame {
public:
    /// `configure`, when given, changes the game's settings before each process starts.
    explicit MenuGame(const std::string& tag, std::function<void(GameConfig&)> configure = {})
        : m_configure(std::move(configure)) {
        dataDir = std::filesystem::temp_directory_path() /
                  ("ledgehop-menu-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        Open();
    }
    ~MenuGame() {
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    /// A new process on the same data directory.
    void Reopen() {
        game.reset();
        Open();
    }
    /// Loads `scene` and runs one frame, so every Start ran.
    void Start(const std::string& scene = "0.Main Menu") {
        std::string error;
        ASSERT_TRUE(game->Start(scene, error)) << error;
        engine().Tick(Game::kHeadlessFrame);
    }
    Engine& engine() { return game->engine(); }
    PreferenceStore& prefs() { return engine().prefs(); }
    template <class T>
    T* OnCamera() {
        Camera* camera = Camera::main(engine());
        return camera ? camera->gameObject().GetComponent<T>() : nullptr;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Game> game;

private:
    void Open() {
        GameConfig config;
        config.assetsDir = AssetsDir();
        config.dataDir = dataDir;
        if (m_configure) m_configure(config);
        game = std::make_unique<Game>(std::move(config));
    }

    std::function<void(GameConfig&)> m_configure;
};

/// File name of the sprite on body part `part` of a character ("hand_05/head.svg").
inline std::string SpriteOf(const GameObject& character, const std::string& part) {
    GameObject* o = character.FindChild(part);
    if (!o) return "no part " + part;
    auto* r = o->GetComponent<SpriteRenderer>();
    if (!r || !r->sprite) return "no sprite";
    auto path = r->sprite->imagePath();
    return path.parent_path().filename().string() + "/" + path.filename().string();
}

}  // namespace lh::test
