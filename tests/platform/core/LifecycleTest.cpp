// Awake, OnEnable, Start, OnDisable and OnDestroy across activation, deactivation and
// destruction; destruction waits for the end of the frame.

#include <memory>

#include "CoreFixture.hpp"

namespace lh::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = CoreTest;

TEST_F(LifecycleTest, ABehaviourAddedToALiveObjectWakesAtOnceAndStartsBeforeItsFirstUpdate) {
    MakeProbe("A");
    // Take hands over what the journal holds and empties it, so each expectation covers just the
    // callbacks since the previous one.
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable"));

    // Start belongs to the tick, not to adding the component: it was missing from the journal
    // above and now comes ahead of the first FixedUpdate.
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));

    // A second frame shows that Start is not repeated.
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivationReachesTheSubtreeAndReactivationNeverWakesOrStartsAgain) {
    Probe& parent = MakeProbe("P");
    Probe& child = MakeProbe("C", &parent.gameObject());
    engine.Tick(kFrame);
    // Drops the wake-up and first-frame entries, so that a second Awake or Start would stand out
    // below.
    Take();

    // The callbacks run inside SetActive, before any tick, and the parent's comes before the
    // child's.
    parent.gameObject().SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("P.OnDisable", "C.OnDisable"));
    // activeSelf is the child's own switch, which the parent's deactivation leaves alone;
    // activeInHierarchy also depends on the ancestors, so the two differ here.
    EXPECT_TRUE(child.gameObject().activeSelf());
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), IsEmpty());

    parent.gameObject().SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("P.OnEnable", "C.OnEnable"));
    engine.Tick(kFrame);
    // The frame goes phase by phase over both behaviours: P and C finish FixedUpdate before either
    // gets Update.
    EXPECT_THAT(Take(), ElementsAre("P.FixedUpdate", "C.FixedUpdate", "P.Update", "C.Update",
                                    "P.LateUpdate", "C.LateUpdate"));

    // A child switched off itself stays off when its parent comes back.
    child.gameObject().SetActive(false);
    // C is already off by its own switch, so the parent going off and on adds P's callbacks alone.
    // The single C.OnDisable comes from the line above.
    parent.gameObject().SetActive(false);
    parent.gameObject().SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("C.OnDisable", "P.OnDisable", "P.OnEnable"));
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
}

TEST_F(LifecycleTest,
       ADisabledBehaviourOnAnActivatedObjectWakesButEnablesAndStartsOnlyWhenEnabled) {
    GameObject& object = engine.CreateObject("A");
    // The object has to be inactive before the component is added; on a live object, Awake and
    // OnEnable would run at once.
    object.SetActive(false);
    Probe& a = object.AddComponent<Probe>(journal, "A");
    // Disabling a behaviour that has not been woken or enabled yet produces no OnDisable.
    a.SetEnabled(false);
    EXPECT_THAT(Take(), IsEmpty());

    // Awake depends on the object becoming active, whereas OnEnable and Start also need the
    // behaviour to be enabled. The tick that follows therefore records nothing.
    object.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("A.Awake"));
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), IsEmpty());

    // OnEnable runs inside SetEnabled, while Start, still owed, waits for the next tick.
    a.SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("A.OnEnable"));
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));

    // Toggling between frames gives both callbacks straight away, but Start has been used up and
    // does not come back.
    a.SetEnabled(false);
    a.SetEnabled(true);
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "A.OnEnable", "A.FixedUpdate", "A.Update",
                                    "A.LateUpdate"));
}

// The journal is read just once, at the end, so the one list checks the order across all the
// steps, including what must not appear between them.
TEST_F(LifecycleTest, ABehaviourEnabledAndDisabledBeforeItsFirstFrameStartsOnceWhenLiveAgain) {
    Probe& a = MakeProbe("A");
    a.SetEnabled(false);
    // This frame passes while A is disabled. It leaves no entry, and it must not use up the
    // pending Start.
    engine.Tick(kFrame);
    a.SetEnabled(true);
    engine.Tick(kFrame);
    // A second live frame makes a repeated Start visible.
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable", "A.Start",
                                    "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.FixedUpdate",
                                    "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, AnObjectThatWasNeverActiveGetsNoCallbacksEvenWhenDestroyed) {
    GameObject& object = engine.CreateObject("Dormant");
    object.SetActive(false);
    object.AddComponent<Probe>(journal, "Dormant");
    // The object has never been active, so Awake never ran, and removal brings neither OnDisable
    // nor OnDestroy.
    engine.Destroy(object);
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), IsEmpty());
    // The lookup has to include inactive objects, or null could just mean that the object is
    // switched off.
    EXPECT_EQ(engine.FindIncludingInactive("Dormant"), nullptr);
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndThenReferencesReadNull) {
    Probe& a = MakeProbe("A");
    Probe& b = MakeProbe("B");
    engine.Tick(kFrame);
    Take();
    // Both references are taken while B is alive, so their turning null later is the work of the
    // destruction.
    Ref<GameObject> objectRef(&b.gameObject());
    Ref<Probe> behaviourRef(&b);
    bool stillThereInTheFrame = false;
    // A updates before B, so the request is made when B's own Update is still due. B.Update in the
    // journal shows that a pending destruction does not cut the frame short.
    a.When("Update", [&] { engine.Destroy(b.gameObject()); });
    // Runs later in the same frame as the request. The result goes into a flag because these facts
    // hold just inside the tick and can't be checked after it.
    a.When("LateUpdate", [&] {
        stillThereInTheFrame = engine.Find("B") == &b.gameObject() && objectRef && behaviourRef &&
                               b.gameObject().IsDestroyPending();
    });

    engine.Tick(kFrame);

    EXPECT_TRUE(stillThereInTheFrame);
    // B's teardown follows the last LateUpdate of the frame, with OnDisable before OnDestroy.
    EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                    "A.LateUpdate", "B.LateUpdate", "B.OnDisable", "B.OnDestroy"));
    EXPECT_EQ(engine.Find("B"), nullptr);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(behaviourRef.Get(), nullptr);

    // An empty function takes the hook away; this one would otherwise ask to destroy B a second
    // time through a reference to an object that no longer exists.
    a.When("Update", {});
    a.When("LateUpdate", {});  // it reads b, which is gone
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenEachDisabledBeforeDestroyed) {
    Probe& parent = MakeProbe("P");
    Probe& child = MakeProbe("C", &parent.gameObject());
    Ref<Probe> childRef(&child);
    Take();

    // Destruction is asked for before the first frame, so both behaviours still get Start and one
    // full round of updates before they go.
    engine.Destroy(parent.gameObject());
    engine.Tick(kFrame);

    Journal all = Take();
    // Entries are sorted out by label, so the test fixes the order within each behaviour and
    // leaves the order between parent and child open.
    for (const char* label : {"P", "C"}) {
        Journal own;
        // With a start position of 0, rfind can match at the beginning alone, which makes it a
        // prefix test: "P." picks "P.Start" but not "C.Start".
        for (const std::string& e : all)
            if (e.rfind(std::string(label) + ".", 0) == 0) own.push_back(e);
        std::string p = label;
        EXPECT_THAT(own, ElementsAre(p + ".Start", p + ".FixedUpdate", p + ".Update",
                                     p + ".LateUpdate", p + ".OnDisable", p + ".OnDestroy"));
    }
    EXPECT_FALSE(childRef);
}

TEST_F(LifecycleTest, ATimedDestroyWaitsItsDelayInGameSeconds) {
    Probe& a = MakeProbe("A");
    // 0.25 and 0.125 are exact in binary floating point, so two ticks add up to the delay with no
    // rounding error.
    engine.Destroy(a.gameObject(), 0.25f);

    // Half of the delay has passed: 0.125 of 0.25 seconds.
    engine.Tick(0.125f);
    EXPECT_NE(engine.Find("A"), nullptr);
    EXPECT_EQ(CountOf("A.OnDestroy"), 0);

    // The total reaches 0.25, and the object goes in this very tick, not in the one after.
    engine.Tick(0.125f);
    EXPECT_EQ(engine.Find("A"), nullptr);
    EXPECT_EQ(CountOf("A.OnDestroy"), 1);
}

struct AddDuringTeardown {
    const char* rule;
    const char* callback;  // where the probe adds a behaviour
    bool asChild;          // on a new child object instead of on the object itself
    bool destroy;          // destroy the object (else deactivate it)
};

TEST_F(LifecycleTest, BehavioursAddedWhileAnObjectGoesInactiveOrAwayAreNeverUpdatedOnceItIsGone) {
    const AddDuringTeardown cases[] = {
        {"OnDisable adds a behaviour to its deactivated object", "OnDisable", false, false},
        {"OnDestroy adds a behaviour to its dying object", "OnDestroy", false, true},
        {"OnDestroy adds a child with a behaviour to its dying object", "OnDestroy", true, true},
    };
    for (const AddDuringTeardown& c : cases) {
        SCOPED_TRACE(c.rule);
        Probe& a = MakeProbe("A");
        GameObject& object = a.gameObject();
        object.AddComponent<Marker>();  // a component after the probe, for the pass to reach
        // The hook runs in the middle of the teardown, so the new behaviour arrives while the
        // engine is dealing with the object's components.
        a.When(c.callback, [this, &object, asChild = c.asChild] {
            GameObject& host = asChild ? engine.CreateObject("Child", &object) : object;
            host.AddComponent<Probe>(journal, "Late");
        });
        if (c.destroy)
            engine.Destroy(object);
        else
            object.SetActive(false);
        // The first tick carries out a destruction; the second would update a late behaviour that
        // had been left behind.
        engine.Tick(kFrame);
        engine.Tick(kFrame);
        EXPECT_EQ(CountOf("Late.Update"), 0);
        EXPECT_EQ(CountOf("Late.Awake"), 0);
        // A deactivated object is still there, so it is destroyed here. The next row makes another
        // "A", and the lookup below expects none to be left.
        if (!c.destroy) {
            a.When(c.callback, {});
            engine.Destroy(object);
            engine.Tick(kFrame);
        }
        EXPECT_EQ(engine.FindIncludingInactive("A"), nullptr);
        Take();
    }
}

// Uses TEST without the fixture, whose own engine would stay alive and keep CurrentOrNull from
// returning null.
TEST(EngineLifetime, CurrentFallsBackToTheNewestEngineStillAliveWhateverTheOrderOfTeardown) {
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    auto third = std::make_unique<Engine>();
    EXPECT_EQ(&Engine::Current(), third.get());

    // Removing an engine that is not the current one must leave the current one in place.
    second.reset();  // from the middle of the chain
    EXPECT_EQ(&Engine::Current(), third.get());
    // The engine made just before this one is already gone, so the fallback has to pass over it
    // and reach the first.
    third.reset();
    EXPECT_EQ(&Engine::Current(), first.get());
    first.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);

    auto older = std::make_unique<Engine>();
    auto newer = std::make_unique<Engine>();
    // The reverse case: once the newer engine goes, there is no older one to fall back to.
    older.reset();  // the oldest first
    newer.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

}  // namespace
}  // namespace lh::test
