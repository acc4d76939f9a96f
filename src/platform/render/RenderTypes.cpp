/*
 * Fills the engine's type registry with the render components and with loaders that turn asset
 * files into sprites, clips, controllers and materials. A loader first looks in its own cache,
 * then has a reader parse the file, check its keys and descend field by field, opening a Scope for
 * the part being read. Readers report bad input through ctx.Fail and rely on it not returning, so
 * the code after a check may assume it held. The resulting SceneError is caught where a load began
 * and becomes a null asset with an error text.
 */
#include "platform/render/RenderTypes.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/core/AssetPath.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/JsonText.hpp"
#include "platform/core/SceneError.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/AnimatorController.hpp"
#include "platform/render/AssetReadContext.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/SkinSwapper.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {

namespace {

using nlohmann::json;
using Scope = AssetReadContext::Scope;

// Readers call this before touching any field, for two reasons. A mistyped key such as "sped"
// would otherwise go unnoticed, since ReadIfPresent skips what it does not find. The object check
// also makes the later lookups by key valid, as indexing a const json that is not an object is an
// error.
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, AssetReadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object, found " + JsonKind(j));
    for (auto& [key, value] : j.items())
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }) ==
            allowed.end()) {
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
            ctx.Fail("unknown key \"" + key + "\" (expected " + list + ")");
        }
}

template <class T>
void ReadIfPresent(const json& j, const char* key, T& out, AssetReadContext& ctx) {
    // An absent key leaves `out` as it was, so whatever the caller initialised it with is the
    // default. Required keys need their own check.
    if (!j.contains(key)) return;
    Scope at(ctx, key);
    FieldCodec<T>::Read(j[key], out, ctx);
}

json ReadJsonFile(const std::string& path, AssetReadContext& ctx) {
    std::string error;
    // A missing file and malformed JSON both end in ctx.Fail; the dereference of `text` below
    // depends on that call not returning.
    auto text = ReadTextFile(path, error);
    if (!text) ctx.Fail(error);
    json j;
    if (!JsonText::Parse(*text, j, error)) ctx.Fail(error);
    return j;
}

// Compares with AnimatedPropertyName, so files use the names that function gives. A new property
// has to be added to this list and to the switch in ReadKey, or files cannot use it.
std::optional<AnimatedProperty> PropertyFromName(const std::string& name) {
    for (auto p : {AnimatedProperty::Position, AnimatedProperty::Rotation, AnimatedProperty::Scale,
                   AnimatedProperty::Color, AnimatedProperty::Sprite})
        if (name == AnimatedPropertyName(p)) return p;
    return std::nullopt;
}

// The curve's property decides which member of the key is filled and which codec reads "value";
// the other members keep their initial values.
AnimationKey ReadKey(const json& j, AnimatedProperty property, AssetReadContext& ctx) {
    CheckKeys(j, {"time", "value"}, ctx);
    if (!j.contains("time") || !j.contains("value")) ctx.Fail("a key needs \"time\" and \"value\"");
    AnimationKey key;
    ReadIfPresent(j, "time", key.time, ctx);
    // Written as a negated comparison so that NaN is refused too: NaN >= 0 is false. Infinity
    // passes that test and is caught by isfinite.
    if (!(key.time >= 0) || !std::isfinite(key.time)) {
        Scope at(ctx, "time");
        ctx.Fail("expected seconds, 0 or more");
    }
    Scope at(ctx, "value");
    const json& v = j["value"];
    switch (property) {
        case AnimatedProperty::Scale:
            // A 2D scale [x, y] keeps z at 1, not 0, so the object stays visible.
            FieldCodec<Vector3>::Read(v, key.vector, ctx);
            // Only the two-element form is adjusted: [2, 3] becomes (2, 3, 1), while [2, 3, 0]
            // keeps the 0 it spells out.
            if (v.size() == 2) key.vector.z = 1;
            break;
        case AnimatedProperty::Position:
        case AnimatedProperty::Rotation: FieldCodec<Vector3>::Read(v, key.vector, ctx); break;
        case AnimatedProperty::Color: FieldCodec<Color>::Read(v, key.color, ctx); break;
        case AnimatedProperty::Sprite:
            FieldCodec<std::shared_ptr<Sprite>>::Read(v, key.sprite, ctx);
            break;
    }
    return key;
}

AnimationCurve ReadCurve(const json& j, AssetReadContext& ctx) {
    CheckKeys(j, {"path", "property", "keys"}, ctx);
    AnimationCurve curve;
    ReadIfPresent(j, "path", curve.path, ctx);
    std::string property;
    ReadIfPresent(j, "property", property, ctx);
    // Resolved before the keys are read, because ReadKey needs it to choose a codec. A missing
    // "property" arrives here as an empty string and is refused like an unknown name.
    auto p = PropertyFromName(property);
    if (!p) {
        Scope at(ctx, "property");
        ctx.Fail("expected one of position, rotation, scale, color, sprite; found \"" + property +
                 "\"");
    }
    curve.property = *p;
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
        Scope at(ctx, "keys");
        ctx.Fail("expected a non-empty array of keys");
    }
    Scope keys(ctx, "keys");
    for (std::size_t i = 0; i < j["keys"].size(); ++i) {
        Scope at(ctx, "[" + std::to_string(i) + "]");
        AnimationKey key = ReadKey(j["keys"][i], curve.property, ctx);
        // Equal times are accepted: 0, 0.5, 0.5 passes, while 0.5, 0.4 fails. Only the previous
        // key needs comparing, since the earlier ones are already in order.
        if (!curve.keys.empty() && key.time < curve.keys.back().time)
            ctx.Fail("keys must be in ascending time");
        curve.keys.push_back(std::move(key));
    }
    return curve;
}

std::shared_ptr<AnimationClip> ReadClip(const json& j, std::string name, AssetReadContext& ctx) {
    CheckKeys(j, {"loop", "length", "curves"}, ctx);
    bool loop = false;
    // Stays -1 when the file gives no length. A length that is given cannot be negative, so the
    // two cases remain distinguishable when the value reaches AnimationClip.
    float length = -1;
    ReadIfPresent(j, "loop", loop, ctx);
    if (j.contains("length")) {
        ReadIfPresent(j, "length", length, ctx);
        if (!(length >= 0) || !std::isfinite(length)) {
            Scope at(ctx, "length");
            ctx.Fail("expected seconds, 0 or more");
        }
    }
    // The array has to be there but may be empty, unlike a curve's keys or a controller's states.
    if (!j.contains("curves") || !j["curves"].is_array()) {
        Scope at(ctx, "curves");
        ctx.Fail("expected an array of curves");
    }
    std::vector<AnimationCurve> curves;
    Scope at(ctx, "curves");
    for (std::size_t i = 0; i < j["curves"].size(); ++i) {
        Scope item(ctx, "[" + std::to_string(i) + "]");
        curves.push_back(ReadCurve(j["curves"][i], ctx));
    }
    return std::make_shared<AnimationClip>(std::move(name), std::move(curves), loop, length);
}

std::shared_ptr<AnimatorController> ReadController(const json& j, std::string name,
                                                   AssetReadContext& ctx) {
    CheckKeys(j, {"defaultState", "states"}, ctx);
    std::string defaultState;
    ReadIfPresent(j, "defaultState", defaultState, ctx);
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        Scope at(ctx, "states");
        ctx.Fail("expected a non-empty array of states");
    }
    std::vector<AnimatorState> states;
    {
        // This scope sits in a block of its own so that it is closed before the controller is
        // built below; a failure there concerns the whole controller, not its states.
        Scope at(ctx, "states");
        for (std::size_t i = 0; i < j["states"].size(); ++i) {
            Scope item(ctx, "[" + std::to_string(i) + "]");
            const json& s = j["states"][i];
            CheckKeys(s, {"name", "clip", "speed"}, ctx);
            AnimatorState state;
            ReadIfPresent(s, "name", state.name, ctx);
            if (state.name.empty()) ctx.Fail("a state needs a \"name\"");
            ReadIfPresent(s, "speed", state.speed, ctx);
            if (s.contains("clip")) {
                Scope clip(ctx, "clip");
                // An object is a clip written inline: it takes the state's name and bypasses the
                // clip cache. Any other value goes to the asset codec. Without "clip" the state
                // keeps its initial clip.
                if (s["clip"].is_object())
                    state.clip = ReadClip(s["clip"], state.name, ctx);
                else
                    FieldCodec<std::shared_ptr<AnimationClip>>::Read(s["clip"], state.clip, ctx);
            }
            states.push_back(std::move(state));
        }
    }
    // The constructor refuses bad input with std::invalid_argument, which the loaders do not
    // catch. Passing its message to ctx.Fail makes it a failure like the others; nothing is
    // returned after it because Fail does not come back.
    try {
        return std::make_shared<AnimatorController>(std::move(name), std::move(states),
                                                    defaultState);
    } catch (const std::invalid_argument& e) {
        ctx.Fail(e.what());
    }
}

// Starts from a default Material, so each key left out keeps that type's own default.
std::shared_ptr<Material> ReadMaterial(const json& j, std::string name, AssetReadContext& ctx) {
    CheckKeys(j, {"color", "mainTextureOffset", "mainTextureScale"}, ctx);
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    ReadIfPresent(j, "color", m->color, ctx);
    ReadIfPresent(j, "mainTextureOffset", m->mainTextureOffset, ctx);
    ReadIfPresent(j, "mainTextureScale", m->mainTextureScale, ctx);
    return m;
}

/// Registers a loader of T that reads each file once; `read` builds the asset from the file.
template <class T, class Read>
void CachedLoader(Engine& engine, Read read) {
    // Held by shared_ptr because the loader is a copyable closure: its copies share one map, which
    // lives as long as they do. Each call of CachedLoader makes a separate cache.
    auto cache = std::make_shared<std::map<std::string, std::shared_ptr<T>>>();
    engine.Registry().AssetLoader<T>(
        [&engine, cache, read](const std::string& path, std::string& error) {
            // The key is the path text exactly as it arrives here. The map owns its assets, so a
            // loaded one stays in memory even when no component uses it.
            if (auto it = cache->find(path); it != cache->end()) return it->second;
            std::shared_ptr<T> asset;
            try {
                AssetReadContext ctx(engine);
                asset = read(path, ctx);
            } catch (const SceneError& e) {
                // Nothing is stored on failure, so the next request for this path reads the file
                // again.
                error = e.what();
                return std::shared_ptr<T>();
            }
            if (asset) (*cache)[path] = asset;
            return asset;
        });
}

// Drops the folder and the last extension only: "anim/run.clip.json" gives "run.clip".
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

std::shared_ptr<void> LoadAssetOfType(Engine& engine, std::type_index type,
                                      const std::string& relativePath, std::string& error) {
    // Only SceneError becomes an error text; other exceptions pass on to the caller.
    try {
        AssetReadContext ctx(engine);
        return ctx.LoadAsset(type, relativePath);
    } catch (const SceneError& e) {
        error = e.what();
        return nullptr;
    }
}

void RegisterRenderTypes(Engine& engine) {
    TypeRegistry& registry = engine.Registry();
    // SpriteRenderer stands for the whole set: finding it means all of this has run. Without the
    // early return, a second call would also install new loaders with empty caches, and assets
    // already loaded would no longer be shared.
    if (registry.Find(typeid(SpriteRenderer))) return;

    // Registered as a type of its own so that SpriteRenderer can name it as a base instead of
    // repeating the fields. The key "material" is bound to sharedMaterial.
    registry.Register<Renderer>("Renderer")
        .Field("enabled", &Renderer::enabled)
        .Field("sortingLayerName", &Renderer::sortingLayerName)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("material", &Renderer::sharedMaterial);
    registry.Register<SpriteRenderer>("SpriteRenderer")
        .Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
    registry.Register<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("referenceAspect", &Camera::referenceAspect)
        .Field("backgroundColor", &Camera::backgroundColor);
    registry.Register<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable)
        .Method("Rebind", &Animator::Rebind);
    registry.Register<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("sprite", &ParticleSystem::sprite)
        .Field("sortingLayerName", &ParticleSystem::sortingLayerName)
        .Field("sortingOrder", &ParticleSystem::sortingOrder)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
    SkinSwapper::Register(registry);

    CachedLoader<Sprite>(engine, [](const std::string& path, AssetReadContext& ctx) {
        std::string error;
        auto sprite = Sprite::Load(path, error);
        // Sprite::Load reports by null and an error text, so its failure is turned into ctx.Fail
        // here to leave by the same route as a JSON error.
        if (!sprite) ctx.Fail(error);
        return sprite;
    });
    CachedLoader<AnimationClip>(engine, [](const std::string& path, AssetReadContext& ctx) {
        // A clip from a file is named after that file, whereas an inline one in a controller is
        // named after its state.
        return ReadClip(ReadJsonFile(path, ctx), Stem(path), ctx);
    });
    CachedLoader<AnimatorController>(engine, [](const std::string& path, AssetReadContext& ctx) {
        return ReadController(ReadJsonFile(path, ctx), Stem(path), ctx);
    });
    CachedLoader<Material>(engine, [](const std::string& path, AssetReadContext& ctx) {
        return ReadMaterial(ReadJsonFile(path, ctx), Stem(path), ctx);
    });
}

}  // namespace lh
