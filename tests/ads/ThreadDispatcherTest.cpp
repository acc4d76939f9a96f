// The main-thread dispatcher: what runs when, on which thread, in which order, what a failing
// action leaves behind, and what becomes of the queue around the engine's lifetime.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdConstants.hpp"
#include "ads/AdsTestSupport.hpp"
#include "ads/AdsTypes.hpp"
#include "ads/ThreadDispatcher.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {
namespace {

// Steps an engine by hand, one Tick at a time, so that a test decides exactly when queued lambdas
// may run. A lambda goes through the static Enqueue into a shared queue, and a late tick empties
// that queue on the ticking thread once Initialize has made a dispatcher object. Nearly all tests
// follow the same order: build the engine, call Initialize, tick, enqueue, tick again, then
// compare a vector the lambdas wrote to. Since queue and dispatcher are reached through statics,
// the engine must exist before Initialize is called. Failures inside a lambda are read back from
// the captured log or from a recording GameAnalytics object.
constexpr float kFrame = 1.0f / 60.0f;

// The flag decides where failed actions are reported: true gives the engine log, false gives
// GameAnalytics as long as developer mode is off. The scene name set here comes back in the
// expected messages as "Scene = Level 3", so the two must change together.
std::unique_ptr<Engine> MakeEngine(bool developmentBuild) {
    Engine::Options options;
    DeviceSettings settings;
    settings.developmentBuild = developmentBuild;
    options.device = std::make_unique<Device>(settings);
    auto engine = std::make_unique<Engine>(std::move(options));
    engine->NewScene("Level 3");
    return engine;
}

// Looks by name among the root objects only and returns all matches, so a test can tell one
// dispatcher from an accidental second one.
std::vector<GameObject*> DispatcherObjects(const Engine& engine) {
    std::vector<GameObject*> out;
    for (GameObject* root : engine.Roots())
        if (root->name() == "Thread Dispatcher") out.push_back(root);
    return out;
}

// GoogleTest builds a new fixture for each test, and the member initialisers run before SetUp, so
// Initialize already finds the engine. Tests that need a release build, or work queued before
// Initialize, use plain TEST and build their own engine.
class ThreadDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ThreadDispatcher::Initialize(); }

    std::unique_ptr<Engine> m_engine = MakeEngine(true);
    std::vector<std::string> m_ran;  // main thread only
};

TEST_F(ThreadDispatcherTest, ActionsRunAtTheLateTickOnTheMainThreadInLockOrder) {
    m_engine->Tick(kFrame);  // the dispatcher starts
    // Tick is called from this thread, so this is the id the actions must report.
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    for (const char* name : {"first", "second", "third"}) {
        // One thread after the other, so the order in which they take the lock is known.
        std::thread([&, name] {
            // The name is captured by value because the loop variable is gone by the time the
            // action runs in the later tick.
            ThreadDispatcher::Enqueue([&, name] {
                m_ran.push_back(name);
                ranOn.push_back(std::this_thread::get_id());
            });
        }).join();
    }
    ThreadDispatcher::Enqueue([&] { m_ran.push_back("main"); });
    EXPECT_TRUE(m_ran.empty()) << "Enqueue never runs the action itself";
    EXPECT_FALSE(ThreadDispatcher::adEventsQueueEmpty());

    m_engine->Tick(kFrame);

    EXPECT_EQ(m_ran, (std::vector<std::string>{"first", "second", "third", "main"}));
    // The loop would also pass on an empty vector; the comparison of m_ran above is what proves
    // that the three actions ran.
    for (auto id : ranOn) EXPECT_EQ(id, mainThread);
    EXPECT_TRUE(ThreadDispatcher::adEventsQueueEmpty());
}

// A single tick both starts the dispatcher and drains the queue. While "a" runs, "b" is already
// waiting, so "a's own" lands behind it, and the third level is added once "a's own" runs. The
// pass goes on until nothing is left, which gives a, b, a's own, a's own's own.
TEST_F(ThreadDispatcherTest, ActionQueuedByAnActionRunsInTheSamePassAfterThoseWaiting) {
    ThreadDispatcher::Enqueue([&] {
        m_ran.push_back("a");
        ThreadDispatcher::Enqueue([&] {
            m_ran.push_back("a's own");
            ThreadDispatcher::Enqueue([&] { m_ran.push_back("a's own's own"); });
        });
    });
    ThreadDispatcher::Enqueue(nullptr);  // skipped without a trace
    ThreadDispatcher::Enqueue([&] { m_ran.push_back("b"); });
    LogCapture log;

    m_engine->Tick(kFrame);

    EXPECT_EQ(m_ran, (std::vector<std::string>{"a", "b", "a's own", "a's own's own"}));
    EXPECT_TRUE(log.Entries().empty());
}

// From inside an action: lets another thread enqueue `name` and tells whether that thread got
// through while the action still ran. The thread is joined by the caller, after the tick, so a
// queue that stayed locked during the action fails the test instead of hanging it.
bool EnqueueFromAnotherThread(std::vector<std::string>& ran, const char* name,
                              std::optional<std::thread>& thread) {
    std::promise<void> enqueued;
    // The future has to be taken before the promise is moved into the thread's lambda. That lambda
    // is mutable because set_value changes the promise it holds.
    auto done = enqueued.get_future();
    thread.emplace([&ran, name, enqueued = std::move(enqueued)]() mutable {
        ThreadDispatcher::Enqueue([&ran, name] { ran.push_back(name); });
        enqueued.set_value();
    });
    // Returns as soon as the other thread has finished its Enqueue. The 20 seconds are used up
    // only if that call blocks, and the result is then false.
    return done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

TEST_F(ThreadDispatcherTest, ActionsRunOutsideTheLockSoOtherThreadsNeverWaitOnThem) {
    m_engine->Tick(kFrame);
    std::optional<std::thread> other;
    bool gotThrough = false;
    ThreadDispatcher::Enqueue([&] {
        m_ran.push_back("running");
        gotThrough = EnqueueFromAnotherThread(m_ran, "from the other thread", other);
    });

    m_engine->Tick(kFrame);
    // The thread was created inside the action, so this relies on the tick having run it. It must
    // be joined before the optional is destroyed, because destroying a joinable std::thread ends
    // the program.
    other->join();
    EXPECT_TRUE(gotThrough);
    // It came from another thread after the pass began: it waits for the next one.
    EXPECT_EQ(m_ran, std::vector<std::string>{"running"});

    m_engine->Tick(kFrame);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"running", "from the other thread"}));
}

// Differs from the test before it only in the action's own Enqueue. There the other thread's
// action waited for the next tick; here the queue holds "from the other thread" and then "its
// own", and since the second must run in this pass, the first runs ahead of it.
TEST_F(ThreadDispatcherTest, AnActionsOwnEnqueueBringsAlongWhatOtherThreadsQueuedBeforeIt) {
    m_engine->Tick(kFrame);
    std::optional<std::thread> other;
    bool gotThrough = false;
    ThreadDispatcher::Enqueue([&] {
        m_ran.push_back("running");
        gotThrough = EnqueueFromAnotherThread(m_ran, "from the other thread", other);
        // Runs in this pass, so what took the lock before it must too, or the order breaks.
        ThreadDispatcher::Enqueue([&] { m_ran.push_back("its own"); });
    });

    m_engine->Tick(kFrame);
    other->join();
    EXPECT_TRUE(gotThrough);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"running", "from the other thread", "its own"}));
}

TEST_F(ThreadDispatcherTest, IdleFramesTakeNoLockAndChangeNothing) {
    m_engine->Tick(kFrame);
    // The queue is held by reference and the count is copied, so later reads can be compared with
    // this starting value.
    const DispatchQueue& queue = ThreadDispatcher::adEventsQueue();
    const auto locks = queue.DrainLockCount();

    m_engine->Run(100);
    EXPECT_EQ(queue.DrainLockCount(), locks);
    EXPECT_TRUE(queue.Empty());

    ThreadDispatcher::Enqueue([&] { m_ran.push_back("one"); });
    m_engine->Run(3);
    // Of these three ticks only the first finds work, so exactly one lock is added; a drain that
    // locked on each tick would give locks + 3.
    EXPECT_EQ(queue.DrainLockCount(), locks + 1);
    EXPECT_EQ(m_ran, std::vector<std::string>{"one"});
}

TEST_F(ThreadDispatcherTest, ThrowingActionIsLoggedInDebugModeAndTheNextOneRuns) {
    m_engine->Tick(kFrame);
    // PlacementName returns a reference to shared state; the value set here is the one expected as
    // "AdPlacement" in both messages below.
    AnalyticsManager::PlacementName() = "Rewarded_Ad";
    ThreadDispatcher::Enqueue([] { throw std::runtime_error("no reward pending"); });
    ThreadDispatcher::Enqueue([&] { m_ran.push_back("after the first"); });
    ThreadDispatcher::Enqueue([] { throw 42; });  // not a std::exception: no message
    ThreadDispatcher::Enqueue([&] { m_ran.push_back("after the second"); });
    LogCapture log;

    m_engine->Tick(kFrame);

    EXPECT_EQ(m_ran, (std::vector<std::string>{"after the first", "after the second"}));
    const std::vector<LogEntry> entries = log.Entries();
    // Two throwing actions give two entries each: the dispatcher's own line, then the exception.
    // This is an ASSERT because the checks below index up to entry 3.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(entries[0].text,
              "Dispatcher : Message = no reward pending, Scene = Level 3, "
              "AdPlacement = Rewarded_Ad.\n");
    EXPECT_EQ(entries[1].level, LogLevel::Exception);
    EXPECT_EQ(entries[1].text, "std::runtime_error: no reward pending");
    EXPECT_EQ(entries[2].text,
              "Dispatcher : Message = , Scene = Level 3, AdPlacement = Rewarded_Ad.\n");
    EXPECT_EQ(entries[3].text, "unknown exception");

    // Thrown actions are gone, not retried.
    log.Clear();
    // One more tick with an empty log shows that the failed actions were taken off the queue
    // before or while they ran.
    m_engine->Tick(kFrame);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ThreadDispatcherReleaseTest, ThrowingActionGoesToGameAnalyticsOutsideDebugMode) {
    auto engine = MakeEngine(false);
    test::ErrorLogGameAnalytics gameAnalytics;
    sdk::SdkServices::Current().gameAnalytics = &gameAnalytics;
    ThreadDispatcher::Initialize();
    engine->Tick(kFrame);
    ThreadDispatcher::Enqueue([] {
        try {
            throw std::runtime_error("timeout");
        } catch (...) {
            // This must be called inside the catch block, where the current exception, "timeout",
            // is stored within the new one. The report's message then comes from the outer
            // exception, while the inner one shows only in the trace.
            std::throw_with_nested(std::logic_error("show failed"));
        }
    });
    LogCapture log;

    engine->Tick(kFrame);

    ASSERT_EQ(gameAnalytics.records.size(), 1u);
    const auto& record = gameAnalytics.records[0];
    // Before any show the placement is "none".
    EXPECT_EQ(record.logString,
              "Dispatcher : Message = show failed, Scene = Level 3, AdPlacement = none.\n");
    EXPECT_EQ(record.type, LogLevel::Exception);
    // No C++ exception carries a stack trace: the trace is the chain of types and messages.
    EXPECT_NE(record.stackTrace.find("logic_error"), std::string::npos) << record.stackTrace;
    // The text is matched in pieces because throw_with_nested throws an unspecified type derived
    // from logic_error, whose printed name varies between compilers.
    EXPECT_NE(record.stackTrace.find(": show failed\ncaused by: std::runtime_error: timeout"),
              std::string::npos)
        << record.stackTrace;
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // Developer mode counts as debug mode: the engine's log takes over.
    engine->prefs().SetInt(AdConstants::kDevModeKey, 1);
    ThreadDispatcher::Enqueue([] { throw std::runtime_error("again"); });
    engine->Tick(kFrame);
    // Still the one record from before, so the second failure went to the log instead of to both
    // places.
    EXPECT_EQ(gameAnalytics.records.size(), 1u);
    EXPECT_TRUE(log.Contains("Dispatcher : Message = again, "));
}

// The setup is the release one, but no GameAnalytics object is registered, so the report falls
// back to the log as one Error entry.
TEST(ThreadDispatcherReleaseTest, WithoutGameAnalyticsTheFailureStillReachesTheEngineLog) {
    auto engine = MakeEngine(false);
    ThreadDispatcher::Initialize();
    engine->Tick(kFrame);
    ThreadDispatcher::Enqueue([] { throw std::runtime_error("lost otherwise"); });
    LogCapture log;

    engine->Tick(kFrame);

    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Dispatcher : Message = lost otherwise, Scene = Level 3"));
}

TEST_F(ThreadDispatcherTest, InitializeMakesOneHiddenSurvivingObjectUntilDisabled) {
    // SetUp has already called Initialize, so this is the second call; the single object found
    // below shows that repeating it adds nothing.
    ThreadDispatcher::Initialize();
    auto objects = DispatcherObjects(*m_engine);
    ASSERT_EQ(objects.size(), 1u);
    GameObject& first = *objects[0];
    EXPECT_TRUE(first.hidden());
    EXPECT_TRUE(m_engine->SurvivesSceneLoads(first));
    EXPECT_NE(first.GetComponent<ThreadDispatcher>(), nullptr);
    EXPECT_TRUE(ThreadDispatcher::isInitialized());

    first.GetComponent<ThreadDispatcher>()->SetEnabled(false);
    EXPECT_FALSE(ThreadDispatcher::isInitialized());
    EXPECT_EQ(DispatcherObjects(*m_engine).size(), 1u) << "disabling leaves the object";

    // Disabling cleared the initialised state, so this call makes a second object beside the
    // disabled one.
    ThreadDispatcher::Initialize();
    EXPECT_EQ(DispatcherObjects(*m_engine).size(), 2u);
    EXPECT_TRUE(ThreadDispatcher::isInitialized());

    // Enabled again, the first one drains the same queue: still one run per action.
    first.GetComponent<ThreadDispatcher>()->SetEnabled(true);
    m_engine->Tick(kFrame);
    for (int i = 0; i < 3; ++i)
        ThreadDispatcher::Enqueue([this, i] { m_ran.push_back(std::to_string(i)); });
    m_engine->Tick(kFrame);
    // Two enabled dispatchers now tick, yet each number appears once and in order, because
    // whichever drains first leaves nothing for the other.
    EXPECT_EQ(m_ran, (std::vector<std::string>{"0", "1", "2"}));
}

TEST(ThreadDispatcherLifetimeTest, ActionsQueuedBeforeInitializeRunAtTheFirstLateTick) {
    auto engine = MakeEngine(true);
    std::vector<std::string> ran;
    ThreadDispatcher::Enqueue([&] { ran.push_back("early, main thread"); });
    std::thread([&] {
        ThreadDispatcher::Enqueue([&] { ran.push_back("early, other thread"); });
    }).join();
    // Ticking without a dispatcher neither runs nor loses the two waiting actions.
    engine->Run(3);
    EXPECT_TRUE(ran.empty()) << "no dispatcher yet";

    ThreadDispatcher::Initialize();
    engine->Tick(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"early, main thread", "early, other thread"}));
}

TEST(ThreadDispatcherLifetimeTest, DispatcherKeepsRunningAcrossSceneLoads) {
    auto engine = MakeEngine(true);
    std::vector<std::string> ran;
    engine->SetBuildList({
        {"Menu", [](Engine&) { return std::string(); }},
        {"GamePlay",
         [&](Engine& e) {
             e.CreateObject("Level");
             ThreadDispatcher::Enqueue([&] { ran.push_back("queued during the load"); });
             return std::string();
         }},
    });
    ASSERT_TRUE(engine->LoadSceneNow(0));
    ThreadDispatcher::Initialize();
    engine->Tick(kFrame);

    // Only requests the load. The next tick runs its late pass first and then builds the scene, so
    // the action queued by the scene's builder has missed that pass and runs one tick later.
    ASSERT_TRUE(engine->LoadScene(1));
    engine->Tick(kFrame);  // the load is carried out after the late tick
    EXPECT_EQ(engine->ActiveScene().name, "GamePlay");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(DispatcherObjects(*engine).size(), 1u);

    engine->Tick(kFrame);
    EXPECT_EQ(ran, std::vector<std::string>{"queued during the load"});
}

TEST(ThreadDispatcherLifetimeTest, EnqueueDuringAndAfterTeardownDropsTheAction) {
    auto engine = MakeEngine(true);
    ThreadDispatcher::Initialize();
    engine->Tick(kFrame);

    // What an action holds tells whether it was dropped (released) or still waits somewhere.
    auto token = std::make_shared<int>(0);
    bool ran = false;
    // Queued after the last tick, so only the teardown itself could still run it.
    ThreadDispatcher::Enqueue([token, &ran] { ran = true; });

    // An SDK thread keeps calling in while the engine goes.
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread sdkThread([&] {
        while (!stop.load()) {
            ThreadDispatcher::Enqueue([token] { ++*token; });
            ++calls;
        }
    });
    while (calls.load() < 1000) std::this_thread::yield();
    engine.reset();
    // Waiting for 1000 further calls from this count makes sure that Enqueue is also exercised
    // well after the engine has been destroyed.
    const int callsAtTeardown = calls.load();
    while (calls.load() < callsAtTeardown + 1000) std::this_thread::yield();
    stop = true;
    sdkThread.join();

    EXPECT_FALSE(ran);
    EXPECT_EQ(*token, 0) << "nothing ran after the engine was gone";
    // Each action holds its own copy of the token, while the thread's lambda refers to it by
    // reference. After the join, a count of 1 therefore means that only the local variable is
    // left.
    EXPECT_EQ(token.use_count(), 1) << "every action was dropped, none kept";
}

TEST(ThreadDispatcherTypesTest, SceneFilesCanNameTheKitsTypes) {
    TypeRegistry registry;
    RegisterAdsTypes(registry);
    const TypeInfo* dispatcher = registry.Find("ThreadDispatcher");
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_TRUE(dispatcher->factory);
    // Checks the dynamic type of what the factory makes, so a factory registered under the wrong
    // name would be caught.
    EXPECT_NE(dynamic_cast<ThreadDispatcher*>(dispatcher->factory().get()), nullptr);
    // The adapters' base: found by name, never made by itself.
    const TypeInfo* base = registry.Find("AdNetworkBase");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->factory);
}

}  // namespace
}  // namespace lh
