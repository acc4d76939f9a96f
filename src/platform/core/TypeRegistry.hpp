#pragma once
// What the scene files may name: component types, their fields and their methods.
//
//   registry.Register<PlayerController>("PlayerController")
//       .Field("movingSpeed", &PlayerController::movingSpeed)
//       .Method("OnUp", &PlayerController::OnUp);

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/MethodArg.hpp"

namespace lh {

class FieldContext;
class TypeRegistry;

/// Reads a JSON value into a field; throws SceneError through `ctx.Fail` on a wrong kind.
using FieldReader = std::function<void(Component&, const nlohmann::json&, FieldContext&)>;

struct FieldInfo {
    std::string name;
    FieldReader read;
};

/// A method a button or a delayed call may name.
struct MethodInfo {
    std::string name;
    std::size_t argKind = 0;  ///< index into MethodArg: 0 none, 1 int, 2 float, 3 string, 4 bool
    std::function<void(Component&, const MethodArg&)> call;
};

/// Everything registered about one component type.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;
    std::map<std::string, FieldInfo, std::less<>> fields;
    std::map<std::string, MethodInfo, std::less<>> methods;
    /// Type name followed by its bases' names; lets "#Base" select a derived component.
    std::vector<std::string> names;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

template <class T>
class TypeBuilder;

/// The registry of an engine. Each type registers once; registering a type again with the same
/// name is allowed and returns the existing entry. A name already taken by another type is
/// refused with an error line: the newcomer is then found by its C++ type only.
class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    /// The entry of a component's dynamic type, or null when the type was never registered.
    const TypeInfo* Of(const Component& c) const { return Find(std::type_index(typeid(c))); }

    /// Registers how to load an asset type named by path in scene files (sprites, clips ...).
    template <class T>
    void AssetLoader(std::function<std::shared_ptr<T>(const std::string& path, std::string& error)>
                         loader) {
        m_assetLoaders[typeid(T)] = [loader](const std::string& path, std::string& error) {
            return std::static_pointer_cast<void>(loader(path, error));
        };
    }
    using RawAssetLoader =
        std::function<std::shared_ptr<void>(const std::string& path, std::string& error)>;
    const RawAssetLoader* FindAssetLoader(std::type_index type) const;

    TypeInfo& Entry(std::string name, std::type_index type);

private:
    std::vector<std::unique_ptr<TypeInfo>> m_types;  // owns every entry
    std::map<std::string, TypeInfo*, std::less<>> m_byName;
    std::map<std::type_index, TypeInfo*> m_byType;
    std::map<std::type_index, RawAssetLoader> m_assetLoaders;
};

}  // namespace lh

#include "platform/core/FieldCodec.hpp"

namespace lh {

/// Fluent registration of one type's fields and methods.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : m_registry(registry), m_info(info) {}

    /// A field a scene file may set.
    template <class C, class F>
    TypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        m_info.fields[name] = FieldInfo{name, [member](Component& c, const nlohmann::json& j,
                                                       FieldContext& ctx) {
                                            FieldCodec<F>::Read(j, static_cast<T&>(c).*member,
                                                                ctx);
                                        }};
        return *this;
    }
    /// A field of plain values (numbers, vectors) whose value read is then judged by
    /// `check(value, ctx)`, which refuses it through ctx.Fail (a size that must be above 0).
    template <class C, class F, class Check>
    TypeBuilder& Field(std::string name, F C::*member, Check check) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(std::is_trivially_copyable_v<F>, "read into a copy first: plain values only");
        m_info.fields[name] = FieldInfo{name, [member, check](Component& c, const nlohmann::json& j,
                                                              FieldContext& ctx) {
                                            F value{};
                                            FieldCodec<F>::Read(j, value, ctx);
                                            check(value, ctx);
                                            static_cast<T&>(c).*member = std::move(value);
                                        }};
        return *this;
    }
    /// A method with no argument or one int, float, string or bool argument.
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*fn)()) {
        return Add(name, 0, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*fn)(int)) {
        return Add(name, 1, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::get<int>(a));
        });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*fn)(float)) {
        return Add(name, 2, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::get<float>(a));
        });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*fn)(std::string)) {
        return Add(name, 3, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*fn)(const std::string&)) {
        return Add(name, 3, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*fn)(bool)) {
        return Add(name, 4, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::get<bool>(a));
        });
    }
    /// Inherits the fields and methods registered for base type B (registered earlier).
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        if (const TypeInfo* b = m_registry.Find(typeid(B))) {
            for (auto& [k, v] : b->fields) m_info.fields.try_emplace(k, v);
            for (auto& [k, v] : b->methods) m_info.methods.try_emplace(k, v);
            for (auto& n : b->names) m_info.names.push_back(n);
        }
        return *this;
    }

private:
    TypeBuilder& Add(std::string name, std::size_t kind,
                     std::function<void(Component&, const MethodArg&)> call) {
        m_info.methods[name] = MethodInfo{name, kind, std::move(call)};
        return *this;
    }
    TypeRegistry& m_registry;
    TypeInfo& m_info;
};

template <class T>
TypeBuilder<T> TypeRegistry::Register(std::string name) {
    TypeInfo& info = Entry(name, typeid(T));
    if (!info.factory) {
        if constexpr (std::is_default_constructible_v<T>) {
            info.factory = []() -> std::unique_ptr<Component> {
                auto c = std::make_unique<T>();
                if constexpr (std::is_base_of_v<Behaviour, T>)
                    c->SetHookMask(GameObject::HookMaskOf<T>());
                return c;
            };
        }
    }
    // Only the holder of the name answers to it (a "#Name" reference); once is enough.
    if (info.names.empty() && Find(name) == &info) info.names.push_back(name);
    return TypeBuilder<T>(*this, info);
}

}  // namespace lh
