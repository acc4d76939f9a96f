// What scene files may set on the physics components, and how bad values are reported.

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneError.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/physics/LayerMask.hpp"
#include "platform/physics/PhysicsTypes.hpp"

namespace lh::test {
namespace {

using nlohmann::json;

// The part of a scene loader that field readers use: failures throw with the message.
class FieldsContext : public FieldContext {
public:
    // Both references are kept, not copied, so the engine and the holder object must outlive the
    // context.
    FieldsContext(Engine& engine, GameObject& holder) : m_engine(engine), m_holder(holder) {}
    [[noreturn]] void Fail(const std::string& what) override { throw SceneError(what); }
    Engine& engine() override { return m_engine; }
    GameObject& Holder() override { return m_holder; }
    // Runs the fix before returning, so a field that defers part of its work is complete when its
    // read returns and no later pass is needed.
    void Defer(std::function<void()> fix) override { fix(); }
    // Finds nothing for any path, while an asset or prefab request throws; the fields tested here
    // therefore carry plain values and no references.
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string& path) override {
        throw SceneError("no asset " + path);
    }
    std::shared_ptr<PrefabAsset> LoadPrefab(const std::string& path) override {
        throw SceneError("no prefab " + path);
    }

private:
    Engine& m_engine;
    GameObject& m_holder;
};

// Builds loose components through the type registry and feeds them JSON fields. Registration
// happens in the constructor, so that Find already knows the physics types when a test body
// starts.
class PhysicsTypesTest : public PhysicsTest {
protected:
    PhysicsTypesTest() : holder(engine.CreateObject("Holder")), context(engine, holder) {
        RegisterPhysicsTypes(engine.Registry());
    }
    // Makes a component the way a scene loader does and reads `fields` into it.
    std::unique_ptr<Component> Load(const std::string& type, const json& fields) {
        const TypeInfo* info = engine.Registry().Find(type);
        if (!info || !info->factory) throw SceneError("no type " + type);
        auto component = info->factory();
        // Fields are applied in the order items() yields them, which for this JSON type is sorted
        // by key and not the order written in the test. The first bad field throws, and the
        // half-filled component is destroyed with its owner.
        for (auto& [name, value] : fields.items()) {
            const FieldInfo* field = info->FindField(name);
            if (!field) throw SceneError("no field " + name);
            field->read(*component, value, context);
        }
        return component;
    }
    // Gives the message of the SceneError, or an empty string when every field was accepted. An
    // empty result holds no expected fragment, so tests that search it fail when a bad value gets
    // through; other exception types pass on to the test.
    std::string LoadError(const std::string& type, const json& fields) {
        try {
            Load(type, fields);
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }

    // Declared before context, because members are built in this order and context binds to
    // holder. The engine comes from the base class and so exists before either.
    GameObject& holder;
    FieldsContext context;
};

// One row of the table: a JSON value with either the bits it must give or the text its refusal
// must hold. The bits matter only for rows that must be accepted.
struct MaskCase {
    const char* name;
    json value;
    std::uint32_t bits;
    const char* error;  // fragment of the message, or empty
};

class LayerMaskField : public PhysicsTypesTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LayerMaskField, ReadsNamesOrBitsAndNamesWhatIsWrong) {
    const MaskCase& c = GetParam();
    LayerMask mask;
    try {
        FieldCodec<LayerMask>::Read(c.value, mask, context);
        EXPECT_STREQ(c.error, "") << "accepted " << c.value.dump();
        EXPECT_EQ(mask.value, c.bits);
    } catch (const SceneError& e) {
        // A search for an empty fragment succeeds in any message, so without this line a good
        // value that is refused would pass the check below.
        EXPECT_NE(std::string(c.error), "") << e.what();
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
}

// Names are turned into bits and joined: 0x300 is bits 8 and 9, one for each of Ground and Wall,
// and 0x800 is bit 11. The numbers -1 and 4294967295 give the same 32 set bits, while 4294967296
// is 2 to the power 32 and needs a 33rd bit, so it is refused instead of being cut down to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerMaskField,
    ::testing::Values(MaskCase{"Names", json::array({"Ground", "Wall"}), 0x300u, ""},
                      MaskCase{"OneName", json("Coin"), 0x800u, ""},
                      MaskCase{"Bits", json(5), 5u, ""},
                      MaskCase{"Everything", json(-1), 0xFFFFFFFFu, ""},
                      MaskCase{"UnsignedTop", json(4294967295u), 0xFFFFFFFFu, ""},
                      MaskCase{"Empty", json::array(), 0u, ""},
                      MaskCase{"UnknownName", json::array({"Ground", "Lava"}), 0,
                               "unknown layer \"Lava\""},
                      MaskCase{"TooWide", json(4294967296LL), 0, "does not fit in 32 bits"},
                      MaskCase{"Fraction", json(1.5), 0, "expected a layer mask"},
                      MaskCase{"NotAName", json::array({3}), 0, "expected a layer name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTypesTest, SceneFieldsReachTheComponents) {
    // The nested braces become JSON by their form: a list whose items are all pairs starting with
    // a string is an object, so {1, 2} stays an array and is read as a vector.
    auto rb = Load("Rigidbody2D", {{"bodyType", "Kinematic"},
                                   {"mass", 2.5},
                                   {"gravityScale", 1.5},
                                   {"freezeRotation", true},
                                   {"velocity", {1, 2}}});
    auto& body = dynamic_cast<Rigidbody2D&>(*rb);
    EXPECT_EQ(body.bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(body.mass(), 2.5f);
    EXPECT_EQ(body.gravityScale(), 1.5f);
    EXPECT_TRUE(body.freezeRotation());
    EXPECT_EQ(body.velocity(), (Vector2{1, 2}));

    auto box = Load("BoxCollider2D", {{"size", {2, 3}},
                                      {"edgeRadius", 0.1},
                                      {"isTrigger", true},
                                      {"offset", {0.5, 0}},
                                      {"sharedMaterial", {{"friction", 0}, {"bounciness", 0.5}}}});
    auto& b = dynamic_cast<BoxCollider2D&>(*box);
    EXPECT_EQ(b.size(), (Vector2{2, 3}));
    EXPECT_EQ(b.edgeRadius(), 0.1f);
    EXPECT_TRUE(b.isTrigger());
    EXPECT_EQ(b.offset(), (Vector2{0.5f, 0}));
    EXPECT_EQ(b.sharedMaterial(), (PhysicsMaterial2D{0, 0.5f}));

    auto capsule = Load("CapsuleCollider2D", {{"size", {1, 2}}, {"direction", "Horizontal"}});
    EXPECT_EQ(dynamic_cast<CapsuleCollider2D&>(*capsule).direction(),
              CapsuleDirection2D::Horizontal);
    auto chain = Load("ChainCollider2D", {{"points", {{0, 0}, {1, 0}, {1, 1}}}, {"loop", true}});
    EXPECT_TRUE(dynamic_cast<ChainCollider2D&>(*chain).loop());
    EXPECT_EQ(dynamic_cast<ChainCollider2D&>(*chain).points().size(), 3u);
    for (const char* type : {"CircleCollider2D", "PolygonCollider2D", "EdgeCollider2D"})
        EXPECT_NE(engine.Registry().Find(type)->FindField("isTrigger"), nullptr) << type;
}

// Values Box2D cannot take, or that turn infinite as floats, are refused where they are read;
// the scene loader adds file, object and component to what is said here.
TEST_F(PhysicsTypesTest, UnphysicalValuesAreRefusedWithTheReason) {
    struct Case {
        const char* type;
        json fields;
        const char* what;
    };
    // 1e39 and 1e300 are finite as doubles, but a float ends near 3.4028e38, so both would become
    // infinite on narrowing. The 3.4e38 tried after the table lies just under that limit and must
    // pass.
    const Case cases[] = {
        {"BoxCollider2D", {{"size", {0, 1}}}, "both sides must be above 0"},
        {"BoxCollider2D", {{"size", {2, -1}}}, "both sides must be above 0"},
        {"BoxCollider2D", {{"size", {1e300, 1}}}, "too large"},
        {"BoxCollider2D", {{"edgeRadius", -0.1}}, "must be 0 or more"},
        {"BoxCollider2D", {{"offset", {0, 1e300}}}, "too large"},
        {"CircleCollider2D", {{"radius", 0}}, "must be above 0"},
        {"CircleCollider2D", {{"radius", -1}}, "must be above 0"},
        {"CapsuleCollider2D", {{"size", {-1, 2}}}, "both sides must be above 0"},
        {"Rigidbody2D", {{"mass", 0}}, "must be above 0"},
        {"Rigidbody2D", {{"mass", 1e300}}, "too large"},  // not "inf is not above 0"
        {"Rigidbody2D", {{"gravityScale", -1e300}}, "too large"},
        {"Rigidbody2D", {{"drag", -1}}, "must be 0 or more"},
        {"Rigidbody2D", {{"velocity", {1e39, 0}}}, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.fields.dump());
        EXPECT_THAT(LoadError(c.type, c.fields), ::testing::HasSubstr(c.what));
    }
    // The largest float is still a value.
    EXPECT_EQ(LoadError("Rigidbody2D", {{"mass", 3.4e38}}), "");
}

TEST_F(PhysicsTypesTest, BadSceneValuesAreNamed) {
    EXPECT_NE(LoadError("Rigidbody2D", {{"bodyType", "Floating"}}).find("unknown body type"),
              std::string::npos);
    // Enums may also come as numbers; 3 is the first value past the three body types, and 2 below
    // is the first past the two capsule directions.
    EXPECT_NE(LoadError("Rigidbody2D", {{"bodyType", 3}}).find("is not 0, 1 or 2"),
              std::string::npos);
    EXPECT_NE(LoadError("CapsuleCollider2D", {{"direction", 2}}).find("is not 0 or 1"),
              std::string::npos);
    EXPECT_NE(LoadError("BoxCollider2D", {{"sharedMaterial", {{"grip", 1}}}})
                  .find("unknown material key \"grip\""),
              std::string::npos);
    EXPECT_NE(
        LoadError("BoxCollider2D", {{"sharedMaterial", {{"friction", -1}}}}).find("is negative"),
        std::string::npos);
}

TEST_F(PhysicsTypesTest, ABadShapeIsReportedOnceNamingTheObject) {
    LogCapture log;
    GameObject& o = Make("Level/Odd", {0, 0, 0});
    o.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {1, 1}, {2, 2}});  // a line
    // Three steps give a warning that is repeated on each step the chance to show up as a count of
    // 3 instead of 1.
    Steps(3);
    int warnings = 0;
    for (const auto& line : log.Lines())
        if (line.find("\"Level/Odd\": PolygonCollider2D left (in part) out of physics") !=
            std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
    // The point (1, 1) is the middle of the three, so a shape left in the physics world would be
    // hit here.
    EXPECT_EQ(Physics2D::OverlapCircle({1, 1}, 0.1f), nullptr);
}

}  // namespace
}  // namespace lh::test
