#pragma once
// Internal to lh_render: reads asset files (clips, controllers, materials) with the same value
// codecs as scene files, and loads the assets they name from the assets folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.hpp"

namespace lh {

/// A FieldContext for one asset file. Fail throws a SceneError whose text names the place in
/// the file ("curves[1].keys[0].value: ..."); the loader turns it into its error text.
class AssetReadContext final : public FieldContext {
public:
    explicit AssetReadContext(Engine& engine) : m_engine(engine) {}

    /// Names a step into the file for messages while it lives ("curves[2]", "value").
    class Scope {
    public:
        Scope(AssetReadContext& ctx, std::string step) : m_ctx(ctx) {
            ctx.m_where.push_back(std::move(step));
        }
        ~Scope() { m_ctx.m_where.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AssetReadContext& m_ctx;
    };

    [[noreturn]] void Fail(const std::string& what) override;
    Engine& engine() override { return m_engine; }
    [[noreturn]] GameObject& Holder() override;
    void Defer(std::function<void()> fix) override { fix(); }
    [[noreturn]] GameObject* ResolveObject(std::string_view reference) override;
    /// Resolves `path` inside the assets folder and loads it with the registered loader.
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override;
    [[noreturn]] std::shared_ptr<PrefabAsset> LoadPrefab(const std::string& path) override;

private:
    Engine& m_engine;
    std::vector<std::string> m_where;
};

}  // namespace lh
