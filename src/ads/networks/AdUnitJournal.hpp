#pragma once
// What the adapters saw of each ad unit, kept for the kit inspector: the unit's state, its
// counts and its last few events with their time and the thread they were recorded on. The
// adapters record where the events already pass them (the SDK handlers, their requests and
// shows); recording never changes what the kit does.
//
// Threads: SDK handlers record on SDK threads, the adapters' own calls on the main thread;
// every member is behind one lock. Handlers hold the shared pointer they took on the main
// thread, so they never reach for the engine from an SDK thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/networks/AdFormat.hpp"
#include "ads/networks/AdNetwork.hpp"

namespace lh {

/// Where one ad unit stands, as its events tell.
enum class AdUnitState { Idle, Loading, Loaded, Showing, Expired, Failed };

/// What happened to an ad unit.
enum class AdUnitEvent {
    LoadAsked,   ///< the adapter asked its SDK for an ad
    Loaded,      ///< the SDK brought one
    NoFill,      ///< the SDK had none to give
    LoadError,   ///< the load failed otherwise (network, internal ...)
    ShowAsked,   ///< the adapter asked its SDK to show the ad (or a view to go on screen)
    Opened,      ///< the ad covers the screen
    Impression,  ///< the SDK counted an impression
    Paid,        ///< a paid event, with its value
    Reward,      ///< the SDK says the user earned the reward
    Closed,      ///< the user closed the ad (MAX: hidden)
    ShowFailed,  ///< the show did not happen
    Expired,     ///< the loaded ad can no longer be shown
    Destroyed,   ///< the adapter destroyed the ad or view
};

/// The thread an event was recorded on.
enum class AdEventThread { Main, Sdk };

/// "Idle", "Loading" ...; "LoadAsked", "NoFill" ...; "main", "SDK".
const char* ToString(AdUnitState state);
const char* ToString(AdUnitEvent event);
const char* ToString(AdEventThread thread);

/// The running engine's record of every ad unit. Safe from any thread.
class AdUnitJournal {
public:
    /// Events kept per unit, newest last.
    static constexpr std::size_t kEventsKept = 8;

    /// One event as recorded.
    struct Entry {
        double seconds = 0;  ///< since the journal began (about the app's start)
        AdUnitEvent event = AdUnitEvent::LoadAsked;
        AdEventThread thread = AdEventThread::Main;
        std::string detail;  ///< the error, the value paid ...; may be empty
    };

    /// One ad unit: a format of one network.
    struct Unit {
        AdNetwork network = AdNetwork::Admob;
        AdFormat format = AdFormat::Banner;
        AdUnitState state = AdUnitState::Idle;
        double stateSince = 0;  ///< seconds, when it entered its state
        /// LoadAsked, and the loads a banner-type view's refresh started by itself (an answer
        /// that no asked load waited for)
        int loads = 0;
        int waiting = 0;       ///< loads asked and not answered yet
        int fills = 0;         ///< Loaded
        int noFills = 0;       ///< NoFill
        int errors = 0;        ///< LoadError
        int shows = 0;         ///< ShowAsked of full-screen ads
        int impressions = 0;   ///< Impression
        int paid = 0;          ///< Paid events
        int rewards = 0;       ///< Reward
        double revenue = 0;    ///< sum of the paid values (currency units)
        std::string currency;  ///< of the last paid value
        std::deque<Entry> events;
        /// Fills per answered load (fills, no-fills and errors), or none before any answer.
        std::optional<double> FillRate() const;
    };

    /// How a network's start went.
    struct NetworkStart {
        std::optional<double> askedAt;  ///< Initialize reached the SDK
        std::optional<double> doneAt;   ///< the SDK reported back
        bool succeeded = false;         ///< and said it started
    };

    /// A copy of everything, taken under the lock.
    struct Snapshot {
        double now = 0;                ///< seconds since the journal began
        std::vector<Unit> units;       ///< by network, then format, as first recorded
        NetworkStart admob, applovin;  ///< the two networks' start-ups
    };

    /// Starts the clock; the thread that makes it counts as the main thread.
    AdUnitJournal();

    /// The running engine's journal, made on first use (without an engine, a new one). Main
    /// thread only; handlers on SDK threads keep the pointer they were given.
    static std::shared_ptr<AdUnitJournal> Current();

    /// Records `event` for the unit, with `detail`; a Paid event adds `value` to the revenue
    /// in `currency`. The unit's state follows the event.
    void Record(AdNetwork network, AdFormat format, AdUnitEvent event, std::string detail = {},
                double value = 0, const std::string& currency = {});
    /// The adapter found the unit's ad not showable: a Loaded unit becomes Expired (one event).
    void NotShowable(AdNetwork network, AdFormat format);
    /// The network's Initialize reached its SDK, or the SDK reported the start's end.
    void NetworkAsked(AdNetwork network);
    void NetworkDone(AdNetwork network, bool succeeded);

    /// Everything so far.
    Snapshot Take() const;
    /// Seconds since the journal began.
    double Now() const;

private:
    Unit& UnitOf(AdNetwork network, AdFormat format);  // under the lock
    NetworkStart& StartOf(AdNetwork network);          // under the lock
    // The unit's counts and state follow the event, which joins its last events. Under the lock.
    static void Apply(Unit& unit, Entry entry, double value, const std::string& currency);

    const std::chrono::steady_clock::time_point m_epoch;
    const std::thread::id m_mainThread;
    mutable std::mutex m_mutex;
    std::vector<Unit> m_units;         // guarded by m_mutex
    NetworkStart m_admob, m_applovin;  // guarded by m_mutex
};

}  // namespace lh
