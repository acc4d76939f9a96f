// What the registry names: methods that bindings and delayed calls call, fields that scene files
// set. Names it does not know are refused with an error that names them.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "CoreFixture.hpp"
#include "platform/core/CallList.hpp"
#include "platform/core/DelayedCalls.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneError.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh::test {
namespace {

using ::testing::ElementsAre;

/// A behaviour type nobody registered.
class Stranger : public Behaviour {};

class RegistryTest : public CoreTest {
protected:
    // The probe's Awake and OnEnable entries are dropped, so each test starts with an empty
    // journal.
    RegistryTest() : a(MakeProbe("A")) { Take(); }
    // Refers to a component held by an object of the engine; it must not be used once that object
    // has been destroyed.
    Probe& a;
};

TEST_F(RegistryTest,
       ACallListRunsItsBindingsWithTheirArgumentsThenItsListenersSkippingGoneTargets) {
    CallList list;
    ASSERT_TRUE(list.Bind(a, "Ping"));
    // The argument is stored with the binding, so Invoke takes none and the method receives 3,
    // giving "A.Say 3".
    ASSERT_TRUE(list.Bind(a, "Say", 3));
    // A listener has no target object, which is why it still runs after A is gone.
    list.AddListener([this] { journal.push_back("listener"); });

    list.Invoke();
    EXPECT_THAT(Take(), ElementsAre("A.Ping", "A.Say 3", "listener"));

    // The destruction takes effect in the tick. The list is not told about it, so Invoke itself
    // has to notice that the target of both bindings is gone.
    engine.Destroy(a.gameObject());
    engine.Tick(1.0f / 60);
    // Drops the entries of that last frame and of the teardown, leaving the second Invoke alone in
    // the journal.
    Take();
    list.Invoke();
    EXPECT_THAT(Take(), ElementsAre("listener"));
}

// One refused request. Each fragment in mentions has to appear in the log; those with quotes
// inside check that the name is quoted there.
struct UnknownName {
    const char* rule;
    std::function<void(Probe&, Stranger&, CallList&)> call;
    std::vector<const char*> mentions;
};

TEST_F(RegistryTest, NamesTheRegistryDoesNotKnowAreRefusedWithAnErrorNamingThem) {
    // Its type is not registered, so it serves the rows in which the type itself is unknown to the
    // registry.
    Stranger& stranger = engine.CreateObject("Stranger").AddComponent<Stranger>();
    const UnknownName cases[] = {
        {"binding an unknown method",
         [](Probe& p, Stranger&, CallList& l) { l.Bind(p, "Pong"); },
         {"Probe", "\"Pong\""}},
        {"binding without the argument the method takes",
         [](Probe& p, Stranger&, CallList& l) { l.Bind(p, "Say"); },
         {"Say", "int"}},
        {"binding an argument to a method that takes none",
         [](Probe& p, Stranger&, CallList& l) { l.Bind(p, "Ping", 5); },
         {"Ping", "none"}},
        {"binding a method of an unregistered type",
         [](Probe&, Stranger& s, CallList& l) { l.Bind(s, "Ping"); },
         {"unregistered", "Ping"}},
        {"invoking an unknown method",
         [](Probe& p, Stranger&, CallList&) { p.Invoke("Pong", 1); },
         {"Probe", "\"Pong\"", "\"A\""}},
        {"invoking a method that takes an argument",
         [](Probe& p, Stranger&, CallList&) { p.Invoke("Say", 1); },
         {"\"Say\""}},
        {"invoking a method of an unregistered type",
         [](Probe&, Stranger& s, CallList&) { s.InvokeRepeating("Ping", 1, 1); },
         {"\"Ping\"", "Stranger"}},
    };
    for (const UnknownName& c : cases) {
        SCOPED_TRACE(c.rule);
        // Made afresh for each row, so the count of one error belongs to this request alone.
        LogCapture log;
        CallList list;

        c.call(a, stranger, list);

        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        for (const char* fragment : c.mentions)
            EXPECT_TRUE(log.Contains(fragment))
                << fragment << " in " << ::testing::PrintToString(log.Lines());
        // A refused request must leave nothing behind: no half-made binding in the list and no
        // delayed call in the queue.
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(engine.delayedCalls().Count(), 0u);
    }
    // The delays in the table are one second, so these three long frames would bring out a call
    // that had been queued after all.
    engine.Run(3, 1.0f);
    EXPECT_EQ(CountOf("A.Ping") + CountOf("A.Say 1"), 0);
}

class Other : public Behaviour {
public:
    // Writes nothing to the journal, so an "A.Ping" entry later on can come from Probe's method
    // alone.
    void Ping() {}
};

TEST_F(RegistryTest, ANameAlreadyTakenByAnotherTypeIsRefusedAndTheFirstTypeKeepsIt) {
    LogCapture log;
    // The name is refused, yet Register still returns something to chain on, so the Method call
    // goes through without a second error.
    engine.Registry().Register<Other>("Probe").Method("Ping", &Other::Ping);

    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("\"Probe\"")) << ::testing::PrintToString(log.Lines());
    // The lookups by name and by type must lead to the same entry, which still describes Probe.
    const TypeInfo* byName = engine.Registry().Find("Probe");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->type, std::type_index(typeid(Probe)));
    EXPECT_EQ(engine.Registry().Find(typeid(Probe)), byName);
    // Losing the name does not lose the registration: the second type can still be found by its
    // type.
    ASSERT_NE(engine.Registry().Find(typeid(Other)), nullptr);

    // A delay of 0 does not call at once; the call is checked after the next tick.
    a.Invoke("Ping", 0);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(CountOf("A.Ping"), 1);
}

// --- fields a scene file sets ---------------------------------------------------------------

class Tuning : public Behaviour {
public:
    int lives = 0;
    // Holds 0 to 255, so the row with 300 is a whole number and still fails on its range.
    std::uint8_t level = 0;
    float speed = 0;
    bool flying = false;
    std::string title;
    Vector3 offset;
    Color tint;
    Ref<GameObject> target;
};

/// The loader's side of field reading, reduced to what the codecs ask of it.
class FieldContextStub final : public FieldContext {
public:
    FieldContextStub(Engine& engine, GameObject& holder) : m_engine(engine), m_holder(holder) {}
    // Throws and so does not return, as the attribute promises. LoadAsset and LoadPrefab below
    // rely on this to end without a return value.
    [[noreturn]] void Fail(const std::string& what) override { throw SceneError(what); }
    Engine& engine() override { return m_engine; }
    GameObject& Holder() override { return m_holder; }
    // Keeps work for after the field has been read; nothing in it happens until RunDeferred is
    // called.
    void Defer(std::function<void()> fix) override { m_deferred.push_back(std::move(fix)); }
    // Finds inactive objects too. A name without an object gives null, and the caller decides
    // whether that is an error.
    GameObject* ResolveObject(std::string_view reference) override {
        return m_engine.FindIncludingInactive(reference);
    }
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string& path) override {
        Fail("no asset " + path);
    }
    std::shared_ptr<PrefabAsset> LoadPrefab(const std::string& path) override {
        Fail("no prefab " + path);
    }
    // The list is emptied before the fixes run, so a fix that defers another one adds to the new
    // list and does not disturb the loop. The added one waits for the next call.
    void RunDeferred() {
        auto fixes = std::exchange(m_deferred, {});
        for (auto& fix : fixes) fix();
    }

private:
    Engine& m_engine;
    GameObject& m_holder;
    std::vector<std::function<void()>> m_deferred;
};

// One JSON text for one field. The holds check is consulted just for rows without an error; it
// also gets the player object, so a reference can be compared with its target.
struct FieldCase {
    const char* field;
    const char* json;
    const char* error;  // empty: the value is read
    std::function<bool(const Tuning&, const GameObject& player)> holds;
};

TEST_F(RegistryTest, RegisteredFieldsReadValuesOfTheirKindAndRefuseOthersNamingTheProblem) {
    engine.Registry()
        .Register<Tuning>("Tuning")
        .Field("lives", &Tuning::lives)
        .Field("level", &Tuning::level)
        .Field("speed", &Tuning::speed)
        .Field("flying", &Tuning::flying)
        .Field("title", &Tuning::title)
        .Field("offset", &Tuning::offset)
        .Field("tint", &Tuning::tint)
        .Field("target", &Tuning::target);
    GameObject& player = engine.CreateObject("Player");
    // Fills the holds column of the rows that expect an error, where it is not called.
    auto any = [](const Tuning&, const GameObject&) { return true; };
    const FieldCase cases[] = {
        {"lives", "3", "", [](auto& t, auto&) { return t.lives == 3; }},
        {"lives", "2.5", "expected a whole number, found a number", any},
        {"level", "300", "value 300 is out of range", any},
        {"speed", "2", "", [](auto& t, auto&) { return t.speed == 2.0f; }},
        {"speed", "\"fast\"", "expected a number, found a string", any},
        {"flying", "1", "expected true or false, found a whole number", any},
        {"title", "\"Ledge\"", "", [](auto& t, auto&) { return t.title == "Ledge"; }},
        {"offset", "[1, 2]", "",
         [](auto& t, auto&) {
             // Two numbers are enough for a three-part vector; the part left out reads as 0.
             return t.offset == Vector3{1, 2, 0};
         }},
        {"offset", "[1]", "expected an array of 2 to 3 numbers, found an array of 1", any},
        {"tint", "\"#ff000080\"", "",
         [](auto& t, auto&) {
             // The last hex pair is alpha: 80 is 128, and 128 / 255 is about 0.502. That fraction
             // is not exact in a float, hence the tolerance, while ff and 00 give exactly 1 and 0.
             return t.tint.r == 1 && t.tint.g == 0 && std::abs(t.tint.a - 128 / 255.0f) < 1e-6f;
         }},
        {"tint", "\"#ff00\"", "expected a colour", any},
        {"target", "\"@Player\"", "", [](auto& t, auto& p) { return t.target.Get() == &p; }},
        {"target", "\"@Nobody\"", "reference @Nobody names no object", any},
        {"target", "\"Player\"", "expected a reference starting with '@'", any},
        {"target", "null", "", [](auto& t, auto&) { return !t.target; }},
    };
    const TypeInfo* type = engine.Registry().Find("Tuning");
    ASSERT_NE(type, nullptr);
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        // A new holder for each row, so a value read by one row can't make a later one pass.
        GameObject& holder = engine.CreateObject("Holder");
        Tuning& tuning = holder.AddComponent<Tuning>();
        tuning.target = Ref<GameObject>(&holder);  // a null must clear it
        FieldContextStub ctx(engine, holder);
        const FieldInfo* field = type->FindField(c.field);
        ASSERT_NE(field, nullptr);
        // Stays empty when the read succeeds, which the last check of the row depends on.
        std::string error;
        try {
            // Reading and the deferred work share one try block, so the row sees the error
            // whichever of the two steps raises it.
            field->read(tuning, nlohmann::json::parse(c.json), ctx);
            ctx.RunDeferred();
        } catch (const SceneError& e) {
            error = e.what();
        }
        // Looks at the first character: an empty text starts with its terminator, which is zero,
        // and selects the success branch. Otherwise the expected text may stand anywhere within
        // the message.
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_TRUE(error.empty() && c.holds(tuning, player)) << error;
        // Takes the holder away before the next row adds another object of the same name.
        engine.Destroy(holder);
        engine.Tick(1.0f / 60);
    }
}

}  // namespace
}  // namespace lh::test
