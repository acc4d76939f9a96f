// Scene loads: carried out at the end of the frame, the old scene disabled and destroyed except
// its survivors, the change announced once the new scene is active; unknown or broken scenes
// change nothing.

#include <functional>
#include <stdexcept>

#include "CoreFixture.hpp"
#include "platform/core/Log.hpp"

namespace lh::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class SceneLoadTest : public CoreTest {
protected:
    // Each builder fills a scene and reports by its return value: an empty string for success, or
    // the reason for failure. The probes write to the fixture's journal, so a test can see in what
    // order a load did its work.
    SceneLoadTest() {
        auto one = [this](Engine&) {
            MakeProbe("A");
            return std::string();
        };
        auto two = [this](Engine&) {
            MakeProbe("B");
            return std::string();
        };
        auto pair = [this](Engine&) {
            MakeProbe("A");
            MakeProbe("B");
            // Written after both probes have been made, so its place in the journal shows whether
            // anything woke while the scene was still being built.
            journal.push_back("built");
            return std::string();
        };
        auto solo = [this](Engine&) {
            MakeProbe("C");
            return std::string();
        };
        // Makes an object before it reports failure, so that an object left over from a half-built
        // scene would be noticed.
        auto broken = [this](Engine&) {
            MakeProbe("X");
            return std::string("the floor is missing");
        };
        // The return type is spelled out because the body returns nothing; it would otherwise be
        // deduced as void, which does not fit a builder.
        auto throwing = [this](Engine&) -> std::string {
            MakeProbe("X");
            throw std::runtime_error("tile 7 is unreadable");
        };
        // The position in this list is the build index, counted from 0: "Two" is 1 and "Pair" is
        // 2.
        engine.SetBuildList({{"One", one},
                             {"Two", two},
                             {"Pair", pair},
                             {"Solo", solo},
                             {"Broken", broken},
                             {"Throwing", throwing}});
    }

    /// Loads "One" and runs its first frame, so that A is live and started.
    Probe& StartInOne() {
        EXPECT_TRUE(engine.LoadSceneNow("One"));
        engine.Tick(kFrame);
        Take();
        // The probe belongs to the scene, so the reference is good until "One" is replaced.
        return *engine.Find("A")->GetComponent<Probe>();
    }
};

TEST_F(SceneLoadTest, ASceneIsBuiltWholeBeforeAnythingInItWakes) {
    // LoadSceneNow does its work inside the call, so no tick is needed before the checks.
    ASSERT_TRUE(engine.LoadSceneNow("Pair"));

    EXPECT_THAT(Take(), ElementsAre("built", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));
    EXPECT_EQ(engine.ActiveScene().name, "Pair");
    EXPECT_EQ(engine.ActiveScene().buildIndex, 2);
}

TEST_F(SceneLoadTest, ALoadAskedForInUpdateReplacesTheSceneAtTheEndOfTheFrameKeepingItsSurvivors) {
    Probe& a = StartInOne();
    Probe& survivor = MakeProbe("S");
    // S is made in "One" like A; this call is what sets the two apart when the scene is replaced.
    engine.DontDestroyOnLoad(survivor.gameObject());
    // Gets the survivor's Start out of the way, so the frame under test holds regular updates
    // alone.
    engine.Tick(kFrame);
    std::string sceneDuringFrame;
    // Just asks for the load. The LateUpdate hook below notes the scene's name later in the same
    // frame, to show that nothing has been replaced yet.
    a.When("Update", [this] { engine.LoadScene("Two"); });
    a.When("LateUpdate", [&] { sceneDuringFrame = engine.ActiveScene().name; });
    // Looks at the engine from inside the announcement: the new scene must already be the active
    // one, and its object B must already be found.
    engine.OnActiveSceneChanged([this](const SceneInfo& from, const SceneInfo& to) {
        bool newSceneLive = engine.ActiveScene().name == to.name && engine.Find("B") != nullptr;
        journal.push_back("changed " + from.name + " -> " + to.name +
                          (newSceneLive ? " (B live)" : " (B not live)"));
    });
    Take();

    engine.Tick(kFrame);

    EXPECT_EQ(sceneDuringFrame, "One");
    // The full order of a replacement: the frame finishes for A and S, A is disabled and
    // destroyed, B wakes, and the change is announced last. S has no teardown entries.
    EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "S.FixedUpdate", "A.Update", "S.Update",
                                    "A.LateUpdate", "S.LateUpdate", "A.OnDisable", "A.OnDestroy",
                                    "B.Awake", "B.OnEnable", "changed One -> Two (B live)"));
    EXPECT_EQ(engine.ActiveScene().name, "Two");
    EXPECT_EQ(engine.ActiveScene().buildIndex, 1);
    EXPECT_EQ(engine.Find("A"), nullptr);
    // Compares addresses, so S has to be the same object and not a new one with the same name.
    EXPECT_EQ(engine.Find("S"), &survivor.gameObject());

    engine.Tick(kFrame);
    // B starts in the frame after its load. The survivor, being older, comes before it in each
    // phase.
    EXPECT_THAT(Take(), ElementsAre("B.Start", "S.FixedUpdate", "B.FixedUpdate", "S.Update",
                                    "B.Update", "S.LateUpdate", "B.LateUpdate"));
}

TEST_F(SceneLoadTest, ASceneLoadedNowFromInsideUpdateNeverCallsTheRemovedBehavioursAgain) {
    ASSERT_TRUE(engine.LoadSceneNow("Pair"));
    engine.Tick(kFrame);
    Probe& a = *engine.Find("A")->GetComponent<Probe>();
    // The load removes the behaviour whose Update is running, along with B, whose turn in the same
    // pass has not come yet.
    a.When("Update", [this] { engine.LoadSceneNow("Solo"); });
    Take();

    engine.Tick(kFrame);
    // There is no B.Update after A.Update: B is destroyed before the pass gets to it. C wakes in
    // the middle of the frame but gets no Start or update in it.
    EXPECT_THAT(Take(),
                ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "A.OnDisable",
                            "A.OnDestroy", "B.OnDisable", "B.OnDestroy", "C.Awake", "C.OnEnable"));
    engine.Tick(kFrame);
    EXPECT_THAT(Take(), ElementsAre("C.Start", "C.FixedUpdate", "C.Update", "C.LateUpdate"));
}

// A way of asking for a scene that does not exist. The load function returns whether the request
// was accepted, and message is a piece of the expected error.
struct UnknownScene {
    const char* rule;
    std::function<bool(Engine&)> load;
    const char* message;
};

TEST_F(SceneLoadTest, ALoadOfAnUnknownSceneLogsAnErrorAndChangesNothing) {
    // The asynchronous call returns an operation instead of a bool. A refused one is already done
    // when it is returned, so its row negates isDone to give false like the others.
    const UnknownScene cases[] = {
        {"by name", [](Engine& e) { return e.LoadScene("Nowhere"); }, "\"Nowhere\""},
        {"by index past the list", [](Engine& e) { return e.LoadScene(9); }, "build index 9"},
        {"by negative index", [](Engine& e) { return e.LoadScene(-1); }, "build index -1"},
        {"now, by name", [](Engine& e) { return e.LoadSceneNow("Nowhere"); }, "\"Nowhere\""},
        {"asynchronously", [](Engine& e) { return !e.LoadSceneAsync("Nowhere")->isDone; },
         "\"Nowhere\""},
    };
    StartInOne();
    for (const UnknownScene& c : cases) {
        SCOPED_TRACE(c.rule);
        LogCapture log;
        EXPECT_FALSE(c.load(engine));
        // Loads are carried out at the end of a frame, so a request that had been queued despite
        // the error would show its effect here.
        engine.Tick(kFrame);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(c.message)) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(engine.ActiveScene().name, "One");
        // The old scene ran a normal frame, with no teardown and no second wake-up.
        EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate"));
    }
}

TEST_F(SceneLoadTest, ASceneWhoseBuilderFailsIsNotLoadedAndTheOldSceneRunsOn) {
    // One builder returns its reason and the other throws it; both must lead to the same outcome
    // and to the reason in the log.
    const std::pair<const char*, const char*> cases[] = {
        {"Broken", "the floor is missing"},
        {"Throwing", "tile 7 is unreadable"},
    };
    StartInOne();
    for (auto [scene, reason] : cases) {
        SCOPED_TRACE(scene);
        LogCapture log;
        EXPECT_TRUE(engine.LoadScene(scene));  // known: the failure shows when it is built
        engine.Tick(kFrame);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(std::string("\"") + scene + "\""))
            << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(log.Contains(reason)) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(engine.ActiveScene().name, "One");
        // The failed builder had already made X, which must be gone again, even as an inactive
        // object.
        EXPECT_EQ(engine.FindIncludingInactive("X"), nullptr);
        // Another frame shows that the old scene goes on running after the failure, not just
        // through the frame in which it happened.
        engine.Tick(kFrame);
        Journal seen = Take();
        EXPECT_THAT(seen, Not(Contains(StartsWith("X."))));
        EXPECT_THAT(seen, ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate", "A.FixedUpdate",
                                      "A.Update", "A.LateUpdate"));
    }
}

TEST_F(SceneLoadTest, AnAsynchronousLoadIsCarriedOutOneFrameLaterAndThenReportsDone) {
    StartInOne();
    // Index 1 is "Two" in the build list.
    auto op = engine.LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);

    // An ordinary load would be carried out at the end of this frame; the asynchronous one is
    // still pending after it.
    engine.Tick(kFrame);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine.ActiveScene().name, "One");

    engine.Tick(kFrame);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.ActiveScene().name, "Two");
    // The journal also holds A's two frames and its teardown, so this looks for the one entry that
    // matters.
    EXPECT_THAT(Take(), Contains("B.Awake"));
}

}  // namespace
}  // namespace lh::test
