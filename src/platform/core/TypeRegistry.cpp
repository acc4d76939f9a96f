/*
 * Links names in scene data to C++ types, and JSON values to typed fields and calls. Bad input
 * goes to FieldContext::Fail, which throws, so the code after such a check relies on the value
 * being good. Call bindings are read in two phases: their shape is checked at once, while target,
 * method and argument are settled in deferred work. CallList::Bind makes the same link from code,
 * but reports a mismatch with a log line and a false result.
 */
#include "platform/core/TypeRegistry.hpp"

#include <cmath>

#include "platform/core/CallList.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"

namespace lh {

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    auto it = fields.find(n);
    return it == fields.end() ? nullptr : &it->second;
}

// CallBinding keeps the pointer returned here. It leads into a map node, so registering further
// methods does not invalidate it.
const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    auto it = methods.find(n);
    return it == methods.end() ? nullptr : &it->second;
}

TypeInfo& TypeRegistry::Entry(std::string name, std::type_index type) {
    // The C++ type is the identity: a second registration gets the existing entry, and a different
    // name passed with it is ignored here.
    if (auto it = m_byType.find(type); it != m_byType.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo& ref = *info;
    // The entry lives on the heap, so `ref` and the pointers in both maps survive growth of
    // m_types.
    m_types.push_back(std::move(info));
    m_byType[type] = &ref;
    // Replacing the holder of a taken name would leave the first type's entry, and every
    // method pointer taken from it, dangling.
    if (auto [it, added] = m_byName.try_emplace(name, &ref); !added)
        Log::Error("registry: the name \"" + name + "\" is already taken by another type; " +
                   type.name() + " is not reachable by that name");
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

const TypeRegistry::RawAssetLoader* TypeRegistry::FindAssetLoader(std::type_index type) const {
    auto it = m_assetLoaders.find(type);
    return it == m_assetLoaders.end() ? nullptr : &it->second;
}

// `index` is a MethodArg index, so the names must keep the order of its alternatives; anything
// past 4 yields "?".
const char* MethodArgKindName(std::size_t index) {
    static const char* const kNames[] = {"none", "int", "float", "string", "bool"};
    return index < 5 ? kNames[index] : "?";
}

std::string JsonKind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "a whole number";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        default: return "an unknown value";
    }
}

long long ReadWhole(const nlohmann::json& j, long long min, long long max, FieldContext& ctx) {
    if (!j.is_number_integer()) ctx.Fail("expected a whole number, found " + JsonKind(j));
    // Unsigned values get their own path: 18446744073709551615 read as a signed number would turn
    // into -1 and could pass the range check. A negative `max` is tested first because its cast to
    // unsigned would become a huge limit.
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (max < 0 || u > static_cast<unsigned long long>(max))
            ctx.Fail("value " + std::to_string(u) + " is out of range");
        return static_cast<long long>(u);
    }
    auto v = j.get<long long>();
    if (v < min || v > max) ctx.Fail("value " + std::to_string(v) + " is out of range");
    return v;
}

float ReadFloat(const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, found " + JsonKind(j));
    double v = j.get<double>();
    // The range is checked before narrowing, since converting a double beyond float's range is
    // undefined. The negated form refuses NaN as well.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
        ctx.Fail("value " + j.dump() + " is too large (at most about 3.4e38)");
    return static_cast<float>(v);
}

// Writes as many elements as the array holds, so when `min` is below `max` the caller must preset
// the rest of `out`. A failure at element 2 leaves elements 0 and 1 already written.
void ReadFloats(const nlohmann::json& j, float* out, std::size_t min, std::size_t max,
                FieldContext& ctx) {
    if (!j.is_array() || j.size() < min || j.size() > max)
        ctx.Fail("expected an array of " + std::to_string(min) +
                 (min == max ? "" : " to " + std::to_string(max)) + " numbers, found " +
                 JsonKind(j) + (j.is_array() ? " of " + std::to_string(j.size()) : ""));
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.Fail("element " + std::to_string(i) + " is not a number");
        double v = j[i].get<double>();
        if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
            ctx.Fail("element " + std::to_string(i) + ", " + j[i].dump() +
                     ", is too large (at most about 3.4e38)");
        out[i] = static_cast<float>(v);
    }
}

// Accepts a hex string or an array of numbers. "#ff8000" gives 1, about 0.502 (128 / 255), 0 and
// an alpha of 1.
void FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, FieldContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Checking length and digits here keeps std::stoi below from throwing its own exception or
        // stopping early at a bad character.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
        auto channel = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    // Alpha stays 1 when the array has three numbers.
    float v[4] = {1, 1, 1, 1};
    ReadFloats(j, v, 3, 4, ctx);
    out = {v[0], v[1], v[2], v[3]};
}

// Splits at the last '#', so a path may itself contain one: "@a#b#C" gives "a#b" and "C". Without
// a '#' the type part is empty, which SelectComponent takes as no restriction by name.
std::pair<std::string, std::string> SplitReference(const std::string& text, FieldContext& ctx) {
    if (text.empty() || text[0] != '@')
        ctx.Fail("expected a reference starting with '@', found \"" + text + "\"");
    std::string body = text.substr(1);
    auto hash = body.rfind('#');
    if (hash == std::string::npos) return {body, ""};
    return {body.substr(0, hash), body.substr(hash + 1)};
}

// Returns the first component, in the object's order, that passes `isT` and, if a name is given,
// carries it among its registered names, base names included. An unregistered component can
// therefore be found only without a name.
Component* SelectComponent(GameObject& object, std::string_view typeName,
                           const std::function<bool(Component&)>& isT, FieldContext& ctx) {
    const TypeRegistry& registry = ctx.engine().Registry();
    for (auto& c : object.components()) {
        if (!isT(*c)) continue;
        if (typeName.empty()) return c.get();
        const TypeInfo* info = registry.Of(*c);
        if (!info) continue;
        for (auto& n : info->names)
            if (n == typeName) return c.get();
    }
    // A name nobody registered is an error, while a known type that the object lacks gives null
    // and leaves the verdict to the caller.
    if (!typeName.empty() && !registry.Find(typeName))
        ctx.Fail("reference names an unknown component type \"" + std::string(typeName) + "\"");
    return nullptr;
}

void CallList::Invoke() const {
    // Copy first: a call may rebind this list (a button that reconfigures itself).
    auto bindings = m_bindings;
    auto listeners = m_listeners;
    // Each target is looked up just before its own call, so one whose Ref gives null by then is
    // skipped. A binding still without `info`, as Read leaves it until its deferred work has run,
    // is skipped too.
    for (auto& b : bindings)
        if (Component* target = b.target.Get(); target && b.info) b.info->call(*target, b.arg);
    for (auto& l : listeners) l();
}

bool CallList::Bind(Component& target, const std::string& method, MethodArg arg) {
    const TypeInfo* type = target.engine().Registry().Of(target);
    const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
    if (!info) {
        Log::Error("binding: " + (type ? type->name : std::string("an unregistered type")) +
                   " has no method \"" + method + "\"");
        return false;
    }
    // Kinds must match exactly, because the registered wrapper unpacks the argument with std::get,
    // which throws on another type. An int given to a float method is refused (1 against 2).
    if (info->argKind != arg.index()) {
        Log::Error("binding: " + type->name + "::" + method + " takes " +
                   MethodArgKindName(info->argKind) + ", given " + MethodArgKindName(arg.index()));
        return false;
    }
    m_bindings.push_back(CallBinding{Ref<Component>(&target), method, std::move(arg), info});
    return true;
}

namespace {
// Tests the JSON kind before converting, so that a mismatch is reported with the method's name in
// `what`; range errors are left to ReadWhole and ReadFloat.
MethodArg ArgFromJson(const nlohmann::json& j, std::size_t wanted, FieldContext& ctx,
                      const std::string& what) {
    auto fail = [&] {
        ctx.Fail(what + " takes " + MethodArgKindName(wanted) + ", the binding gives " +
                 JsonKind(j));
    };
    switch (wanted) {
        // A missing "arg" arrives as null, the one value accepted for a method without an
        // argument.
        case 0:
            if (!j.is_null()) fail();
            return {};
        case 1:
            if (!j.is_number_integer()) fail();
            return static_cast<int>(ReadWhole(j, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max(), ctx));
        case 2:
            // Whole numbers pass as well: 3 becomes 3.0f, whereas Bind refuses an int for a float
            // method.
            if (!j.is_number()) fail();
            return ReadFloat(j, ctx);
        case 3:
            if (!j.is_string()) fail();
            return j.get<std::string>();
        case 4:
            if (!j.is_boolean()) fail();
            return j.get<bool>();
    }
    fail();
    return {};
}
}  // namespace

void FieldCodec<CallList>::Read(const nlohmann::json& j, CallList& out, FieldContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array of bindings, found " + JsonKind(j));
    // Bindings from an earlier read are replaced; listeners are left alone.
    out.m_bindings.clear();
    for (const auto& b : j) {
        if (!b.is_object() || !b.contains("target") || !b.contains("method") ||
            !b["target"].is_string() || !b["method"].is_string())
            ctx.Fail("a binding needs \"target\" (a reference) and \"method\" (a name)");
        for (auto& [key, value] : b.items())
            if (key != "target" && key != "method" && key != "arg")
                ctx.Fail("a binding has an unknown key \"" + key + "\"");
        std::string text = b["target"].get<std::string>();
        auto [path, type] = SplitReference(text, ctx);
        std::string method = b["method"].get<std::string>();
        nlohmann::json arg = b.contains("arg") ? b["arg"] : nlohmann::json();
        // An empty slot keeps the file's order. The deferred work finds it by index, because later
        // additions may move the elements. It captures `out` and `ctx` by reference, so both must
        // still be alive, at the same address, when it runs.
        out.m_bindings.push_back({});
        std::size_t index = out.m_bindings.size() - 1;
        ctx.Defer([&out, index, path, type, text, method, arg, &ctx] {
            GameObject* object = ctx.ResolveObject(path);
            if (!object) ctx.Fail("binding target " + text + " names no object");
            const TypeRegistry& registry = ctx.engine().Registry();
            Component* target = nullptr;
            const MethodInfo* info = nullptr;
            for (auto& c : object->components()) {
                const TypeInfo* t = registry.Of(*c);
                if (!t) continue;
                // Without a type in the reference any registered component may match; otherwise
                // base names count too.
                bool typeFits = type.empty() ||
                                std::find(t->names.begin(), t->names.end(), type) != t->names.end();
                // A component that fits by type but lacks the method is passed over, so the first
                // one having both wins.
                if (typeFits && (info = t->FindMethod(method))) {
                    target = c.get();
                    break;
                }
            }
            if (!target)
                ctx.Fail("binding target " + text + " has no component with a method \"" +
                         method + "\"");
            CallBinding& binding = out.m_bindings[index];
            binding.target = Ref<Component>(target);
            binding.method = method;
            binding.info = info;
            // Converted only now, since the wanted kind is known once the method is found. This
            // gives info->call the alternative it will unpack.
            binding.arg = ArgFromJson(arg, info->argKind, ctx, "method \"" + method + "\"");
        });
    }
}

}  // namespace lh
