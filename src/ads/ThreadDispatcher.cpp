#include "ads/ThreadDispatcher.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/AdConstants.hpp"
#include "ads/ExceptionText.hpp"
#include "ads/networks/AnalyticsManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/GameAnalytics.hpp"
#include "platform/sdk/SdkServices.hpp"

namespace lh {

namespace {

constexpr const char* kObjectName = "Thread Dispatcher";

// The thread that runs the engines: the one that ran static initialisation, then whichever made
// the latest dispatcher state. Only that thread may look at Engine::Current().
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

// Set while a closing queue destroys its dropped actions: an Enqueue from one of their
// destructors must not make a new state in the engine being torn down.
thread_local bool t_closing = false;

// Where threads other than the main thread find a queue: the live queues, newest last. Each
// thread keeps the one it found, and looks again only when the list changed.
class QueueDirectory {
public:
    static QueueDirectory& Instance() {
        static QueueDirectory directory;
        return directory;
    }

    void Add(const std::shared_ptr<DispatchQueue>& queue) {
        std::lock_guard lock(m_mutex);
        m_live.push_back(queue);
        m_generation.fetch_add(1, std::memory_order_release);
    }

    void Remove(const DispatchQueue* queue) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_live, [queue](const std::weak_ptr<DispatchQueue>& w) {
            auto live = w.lock();
            return !live || live.get() == queue;
        });
        m_generation.fetch_add(1, std::memory_order_release);
    }

    // The newest live queue, or null. The thread's cache keeps it alive while the thread uses it;
    // a queue whose engine went is closed and drops what it is given.
    DispatchQueue* ForThisThread() {
        thread_local Cached cached;
        if (cached.generation != m_generation.load(std::memory_order_acquire)) {
            std::lock_guard lock(m_mutex);
            cached.queue.reset();
            for (auto it = m_live.rbegin(); it != m_live.rend() && !cached.queue; ++it)
                cached.queue = it->lock();
            cached.generation = m_generation.load(std::memory_order_relaxed);
        }
        return cached.queue.get();
    }

private:
    struct Cached {
        std::uint64_t generation = 0;  // the directory starts at 1, so the first call looks
        std::shared_ptr<DispatchQueue> queue;
    };

    // Guards m_live; m_generation changes only under it.
    std::mutex m_mutex;
    std::vector<std::weak_ptr<DispatchQueue>> m_live;
    std::atomic<std::uint64_t> m_generation{1};
};

// The class-wide state of the dispatcher in one engine.
struct ThreadDispatcherState final : EngineService {
    ThreadDispatcherState() {
        g_mainThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        QueueDirectory::Instance().Add(queue);
    }
    ~ThreadDispatcherState() override {
        QueueDirectory::Instance().Remove(queue.get());
        const bool wasClosing = std::exchange(t_closing, true);
        queue->Close();
        t_closing = wasClosing;
    }

    // Shared with the directory and with SDK threads that found it there.
    std::shared_ptr<DispatchQueue> queue = std::make_shared<DispatchQueue>();
    bool isInitialized = false;
};

ThreadDispatcherState& StateOf(Engine& engine) { return engine.Service<ThreadDispatcherState>(); }

}  // namespace

void ThreadDispatcher::Enqueue(Action action) {
    if (std::this_thread::get_id() == g_mainThread.load(std::memory_order_relaxed)) {
        Engine* engine = Engine::CurrentOrNull();
        if (!engine || t_closing) return;
        StateOf(*engine).queue->Enqueue(std::move(action));
        return;
    }
    if (DispatchQueue* queue = QueueDirectory::Instance().ForThisThread())
        queue->Enqueue(std::move(action));
}

void ThreadDispatcher::Initialize() {
    Engine& engine = Engine::Current();
    ThreadDispatcherState& state = StateOf(engine);
    if (state.isInitialized) return;
    state.isInitialized = true;
    GameObject& object = engine.CreateObject(kObjectName);
    object.AddComponent<ThreadDispatcher>();
    object.SetHidden(true);
    engine.DontDestroyOnLoad(object);
}

bool ThreadDispatcher::isInitialized() { return StateOf(Engine::Current()).isInitialized; }

DispatchQueue& ThreadDispatcher::adEventsQueue() { return *StateOf(Engine::Current()).queue; }

bool ThreadDispatcher::adEventsQueueEmpty() { return adEventsQueue().Empty(); }

void ThreadDispatcher::LateUpdate() {
    if (!m_queue) m_queue = StateOf(engine()).queue.get();
    if (m_queue->Empty()) return;  // the cost of an idle frame: one read of a flag
    m_queue->Drain([this](const Action& action) { Run(action); });
}

void ThreadDispatcher::OnDisable() { StateOf(engine()).isInitialized = false; }

void ThreadDispatcher::Run(const Action& action) {
    try {
        action();
    } catch (...) {
        // The failure goes no further than its report; the next action runs.
        try {
            ReportFailure(engine(), std::current_exception());
        } catch (...) {
            try {
                Log::Error("Dispatcher : the report of a failed action failed as well");
            } catch (...) {
                // Out of memory, most likely: the actions behind it must still run.
            }
        }
    }
}

void ThreadDispatcher::ReportFailure(Engine& engine, const std::exception_ptr& error) {
    const std::string line = "Dispatcher : Message = " + ExceptionText::Message(error) +
                             ", Scene = " + engine.ActiveScene().name +
                             ", AdPlacement = " + AnalyticsManager::PlacementName() + ".\n";
    sdk::GameAnalytics* gameAnalytics = engine.Service<sdk::SdkServices>().gameAnalytics;
    if (!AdConstants::IsDebugBuild() && gameAnalytics) {
        gameAnalytics->HandleLog(line, ExceptionText::Trace(error), LogLevel::Exception);
        return;
    }
    // Debug mode, or no GameAnalytics to hand it to: the engine's log keeps it.
    Log::Error(line);
    Log::Exception(ExceptionText::Trace(error));
}

}  // namespace lh
