#pragma once
// How scene-file JSON values become field values: numbers, text, vectors, references to objects
// and components, assets, prefabs and button bindings.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.hpp"
#include "platform/core/MethodArg.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Component;
class Engine;
class GameObject;
class PrefabAsset;
struct TypeInfo;

/// What a field reader may ask of the loader. Every failure goes through Fail, which throws a
/// SceneError whose message names the file, the object, the component and the field.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    [[noreturn]] virtual void Fail(const std::string& what) = 0;
    virtual Engine& engine() = 0;
    /// The object that holds the component being filled.
    virtual GameObject& Holder() = 0;
    /// Runs `fix` after every object of the scene or prefab exists (for references).
    virtual void Defer(std::function<void()> fix) = 0;
    /// The object a reference names ("@Player/FootL", "@./Child", "@../Sibling", "@^/Child"),
    /// without its "#Component" part; null when no such object exists.
    virtual GameObject* ResolveObject(std::string_view reference) = 0;
    /// An asset of the given type at a path inside the assets folder; Fail when missing.
    virtual std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) = 0;
    virtual std::shared_ptr<PrefabAsset> LoadPrefab(const std::string& path) = 0;
};

/// Finds `T` on `object` from a reference's "#Type" part (may be empty); null when missing.
Component* SelectComponent(GameObject& object, std::string_view typeName,
                           const std::function<bool(Component&)>& isT, FieldContext& ctx);

/// Splits "@Path#Type" into the object part and the type part; Fail unless it starts with '@'.
std::pair<std::string, std::string> SplitReference(const std::string& text, FieldContext& ctx);

/// Name of a JSON value's kind, for messages ("number", "string", ...).
std::string JsonKind(const nlohmann::json& j);

/// Reads a whole number within [min, max]; Fail names the value when it is outside (numbers
/// past the range of long long included).
long long ReadWhole(const nlohmann::json& j, long long min, long long max, FieldContext& ctx);

/// The values a scene file may give an enum: specialise with `min` and `max` for enums whose
/// valid values are fewer than their underlying type holds.
template <class T>
struct EnumRange {
    static constexpr long long min =
        static_cast<long long>(std::numeric_limits<std::underlying_type_t<T>>::min());
    static constexpr long long max = std::numeric_limits<std::underlying_type_t<T>>::max() >
                                             std::numeric_limits<long long>::max()
                                         ? std::numeric_limits<long long>::max()
                                         : static_cast<long long>(std::numeric_limits<
                                               std::underlying_type_t<T>>::max());
};

template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static void Read(const nlohmann::json& j, bool& out, FieldContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("expected true or false, found " + JsonKind(j));
        out = j.get<bool>();
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const nlohmann::json& j, T& out, FieldContext& ctx) {
        out = static_cast<T>(ReadWhole(j, static_cast<long long>(std::numeric_limits<T>::min()),
                                       static_cast<long long>(std::numeric_limits<T>::max()),
                                       ctx));
    }
};

/// Reads a number that fits a float: 1e300 would become infinite, and every size, position and
/// speed computed from it too.
float ReadFloat(const nlohmann::json& j, FieldContext& ctx);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const nlohmann::json& j, T& out, FieldContext& ctx) {
        if constexpr (std::is_same_v<T, float>) {
            out = ReadFloat(j, ctx);
        } else {
            if (!j.is_number()) ctx.Fail("expected a number, found " + JsonKind(j));
            out = j.get<T>();
        }
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const nlohmann::json& j, T& out, FieldContext& ctx) {
        out = static_cast<T>(ReadWhole(j, EnumRange<T>::min, EnumRange<T>::max, ctx));
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::json& j, std::string& out, FieldContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a string, found " + JsonKind(j));
        out = j.get<std::string>();
    }
};

/// Reads [x, y] or [x, y, z] (a missing z is 0).
void ReadFloats(const nlohmann::json& j, float* out, std::size_t min, std::size_t max,
                FieldContext& ctx);

template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::json& j, Vector2& out, FieldContext& ctx) {
        float v[2] = {0, 0};
        ReadFloats(j, v, 2, 2, ctx);
        out = {v[0], v[1]};
    }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::json& j, Vector3& out, FieldContext& ctx) {
        float v[3] = {0, 0, 0};
        ReadFloats(j, v, 2, 3, ctx);
        out = {v[0], v[1], v[2]};
    }
};

/// Reads [r, g, b] or [r, g, b, a] with channels 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& j, Color& out, FieldContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& out, FieldContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array, found " + JsonKind(j));
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(j[i], out[i], ctx);
    }
};

/// A reference to an object ("@Path") or a component ("@Path#Type"); null leaves it empty.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const nlohmann::json& j, Ref<T>& out, FieldContext& ctx) {
        out.Reset();
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected a reference \"@Path\", found " + JsonKind(j));
        auto [path, type] = SplitReference(j.get<std::string>(), ctx);
        // References resolve once every object exists; `out` lives in a component that the
        // loader keeps alive until the deferred fixes ran.
        ctx.Defer([&out, path, type, text = j.get<std::string>(), &ctx] {
            GameObject* object = ctx.ResolveObject(path);
            if (!object) ctx.Fail("reference " + text + " names no object");
            if constexpr (std::is_same_v<T, GameObject>) {
                if (!type.empty()) ctx.Fail("reference " + text + " must name an object, not a component");
                out = Ref<T>(object);
            } else {
                Component* c = SelectComponent(*object, type,
                                               [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }, ctx);
                if (!c) ctx.Fail("reference " + text + ": the object has no such component");
                out = Ref<T>(dynamic_cast<T*>(c));
            }
        });
    }
};

/// An asset named by its path inside the assets folder (e.g. "art/coin.svg").
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<T>& out, FieldContext& ctx) {
        out.reset();
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected an asset path, found " + JsonKind(j));
        if constexpr (std::is_same_v<T, PrefabAsset>)
            out = ctx.LoadPrefab(j.get<std::string>());
        else
            out = std::static_pointer_cast<T>(ctx.LoadAsset(typeid(T), j.get<std::string>()));
    }
};

}  // namespace lh
