/*
 * Turns the ad events of each network and format into counts, a current state and a short event
 * history. Record finds or creates the unit under the lock and hands the event to Apply, where
 * unit counts and states change; NotShowable goes the same way, but only for a loaded ad. The
 * start-up times of the networks are kept beside the units, behind the same lock. Take copies it
 * all, so a reader works on its own copy without holding up the SDK threads.
 */
#include "ads/networks/AdUnitJournal.hpp"

#include <utility>

#include "platform/core/Engine.hpp"

namespace lh {

namespace {

// The engine keeps the journal behind a shared pointer, so SDK handlers may outlive a frame.
struct JournalService final : EngineService {
    // Made together with the service, so the thread whose call first creates the service is the
    // one the journal takes as the main thread.
    std::shared_ptr<AdUnitJournal> journal = std::make_shared<AdUnitJournal>();
};

}  // namespace

const char* ToString(AdUnitState state) {
    switch (state) {
        case AdUnitState::Idle: return "idle";
        case AdUnitState::Loading: return "loading";
        case AdUnitState::Loaded: return "loaded";
        case AdUnitState::Showing: return "showing";
        case AdUnitState::Expired: return "expired";
        case AdUnitState::Failed: return "failed";
    }
    // Reached only by a value outside the enum. With no default label, a compiler that checks
    // switches can warn when a new state has no word here.
    return "?";
}

const char* ToString(AdUnitEvent event) {
    switch (event) {
        case AdUnitEvent::LoadAsked: return "load asked";
        case AdUnitEvent::Loaded: return "loaded";
        case AdUnitEvent::NoFill: return "no fill";
        case AdUnitEvent::LoadError: return "load error";
        case AdUnitEvent::ShowAsked: return "show asked";
        case AdUnitEvent::Opened: return "opened";
        case AdUnitEvent::Impression: return "impression";
        case AdUnitEvent::Paid: return "paid";
        case AdUnitEvent::Reward: return "reward earned";
        case AdUnitEvent::Closed: return "closed";
        case AdUnitEvent::ShowFailed: return "show failed";
        case AdUnitEvent::Expired: return "expired";
        case AdUnitEvent::Destroyed: return "destroyed";
    }
    return "?";
}

const char* ToString(AdEventThread thread) {
    return thread == AdEventThread::Main ? "main" : "SDK";
}

// Loads still waiting for an answer do not count: 3 fills, 1 no-fill and 1 error give 3 / 5 = 0.6,
// however many are pending. The cast keeps the division from being a whole-number one.
std::optional<double> AdUnitJournal::Unit::FillRate() const {
    const int answered = fills + noFills + errors;
    if (answered == 0) return std::nullopt;
    return static_cast<double>(fills) / answered;
}

// The steady clock does not follow changes of the device's wall clock, so the recorded seconds
// never jump back.
AdUnitJournal::AdUnitJournal()
    : m_epoch(std::chrono::steady_clock::now()), m_mainThread(std::this_thread::get_id()) {}

std::shared_ptr<AdUnitJournal> AdUnitJournal::Current() {
    // An adapter made outside a running engine records into a journal nobody reads.
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Service<JournalService>().journal : std::make_shared<AdUnitJournal>();
}

// Needs no lock, as m_epoch is constant after construction.
double AdUnitJournal::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_epoch).count();
}

// A unit seen for the first time is added at the end. Adding may move the whole vector, so a
// returned reference holds only until the next call that adds a unit, and only under the lock.
AdUnitJournal::Unit& AdUnitJournal::UnitOf(AdNetwork network, AdFormat format) {
    for (Unit& u : m_units)
        if (u.network == network && u.format == format) return u;
    Unit& u = m_units.emplace_back();
    u.network = network;
    u.format = format;
    return u;
}

// Every network other than Admob shares the m_applovin slot; a third network would need its own.
AdUnitJournal::NetworkStart& AdUnitJournal::StartOf(AdNetwork network) {
    return network == AdNetwork::Admob ? m_admob : m_applovin;
}

void AdUnitJournal::Record(AdNetwork network, AdFormat format, AdUnitEvent event,
                           std::string detail, double value, const std::string& currency) {
    // Time and thread are taken before the lock, so waiting for it does not shift the event's
    // time.
    const double now = Now();
    const AdEventThread thread =
        std::this_thread::get_id() == m_mainThread ? AdEventThread::Main : AdEventThread::Sdk;
    std::lock_guard lock(m_mutex);
    Apply(UnitOf(network, format), {now, event, thread, std::move(detail)}, value, currency);
}

void AdUnitJournal::Apply(Unit& u, Entry entry, double value, const std::string& currency) {
    const double now = entry.seconds;
    const AdUnitEvent event = entry.event;
    const AdFormat format = u.format;
    const bool fullScreen = format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
                            format == AdFormat::AppOpen;
    // While an ad is on the screen it stays "showing"; a load that starts or ends meanwhile
    // decides what the unit is once the ad closes.
    AdUnitState next = u.state;
    const bool answer = event == AdUnitEvent::Loaded || event == AdUnitEvent::NoFill ||
                        event == AdUnitEvent::LoadError;
    // Keeps loads equal to waiting plus all answers. One LoadAsked gives loads 1 and waiting 1,
    // and its Loaded brings waiting to 0; a further Loaded from a refresh finds nothing waiting,
    // so it counts as a load itself and loads becomes 2.
    if (answer) {
        if (u.waiting > 0)
            --u.waiting;
        else
            ++u.loads;
    }
    switch (event) {
        case AdUnitEvent::LoadAsked:
            ++u.loads;
            ++u.waiting;
            next = AdUnitState::Loading;
            break;
        case AdUnitEvent::Loaded:
            ++u.fills;
            next = AdUnitState::Loaded;
            break;
        case AdUnitEvent::NoFill:
            ++u.noFills;
            next = AdUnitState::Failed;
            break;
        case AdUnitEvent::LoadError:
            ++u.errors;
            next = AdUnitState::Failed;
            break;
        case AdUnitEvent::ShowAsked:
            // A banner-type view asked to go on screen changes state but is not counted as a show.
            if (fullScreen) ++u.shows;
            next = AdUnitState::Showing;
            break;
        case AdUnitEvent::Opened:
        case AdUnitEvent::Impression:
            // Opened shares the state rule with Impression but has no count of its own.
            if (event == AdUnitEvent::Impression) ++u.impressions;
            // A late impression of an ad already closed must not put the unit back on screen.
            if (u.state != AdUnitState::Idle || !fullScreen) next = AdUnitState::Showing;
            break;
        case AdUnitEvent::Paid:
            ++u.paid;
            u.revenue += value;
            // A paid event without a currency keeps the last one known.
            if (!currency.empty()) u.currency = currency;
            // A banner-type view is paid for while it is on the screen.
            if (!fullScreen) next = AdUnitState::Showing;
            break;
        case AdUnitEvent::Reward: ++u.rewards; break;
        case AdUnitEvent::Closed: next = AdUnitState::Idle; break;
        case AdUnitEvent::ShowFailed: next = AdUnitState::Failed; break;
        case AdUnitEvent::Expired: next = AdUnitState::Expired; break;
        // A view dropped after a failed load still shows why, until the next load.
        case AdUnitEvent::Destroyed:
            if (u.state != AdUnitState::Failed) next = AdUnitState::Idle;
            break;
    }
    // Overrides the state chosen above, not the counts: a Loaded that arrives during a full-screen
    // show still raises fills, while the state stays Showing. Banner-type views are exempt, so
    // their state follows their loads.
    const bool onScreen = u.state == AdUnitState::Showing && fullScreen;
    if (onScreen && event != AdUnitEvent::Closed && event != AdUnitEvent::ShowFailed)
        next = AdUnitState::Showing;
    // stateSince moves only on a real change: ShowAsked at 10.0 and Opened at 10.4 leave it at
    // 10.0.
    if (next != u.state) {
        u.state = next;
        u.stateSince = now;
    }
    // Each event is kept, even one that changed no state; the ninth pushes out the oldest.
    u.events.push_back(std::move(entry));
    while (u.events.size() > kEventsKept) u.events.pop_front();
}

void AdUnitJournal::NotShowable(AdNetwork network, AdFormat format) {
    const double now = Now();
    const AdEventThread thread =
        std::this_thread::get_id() == m_mainThread ? AdEventThread::Main : AdEventThread::Sdk;
    // The state test and the change share one lock, so no SDK event can come between them. Record
    // cannot be called from here, because it would lock the same non-recursive mutex again. A
    // second call finds the unit Expired and adds nothing.
    std::lock_guard lock(m_mutex);
    Unit& u = UnitOf(network, format);
    if (u.state == AdUnitState::Loaded) Apply(u, {now, AdUnitEvent::Expired, thread, {}}, 0, {});
}

void AdUnitJournal::NetworkAsked(AdNetwork network) {
    const double now = Now();
    std::lock_guard lock(m_mutex);
    NetworkStart& s = StartOf(network);
    // Only the first request sets the time, so a repeated Initialize does not restart the
    // measurement.
    if (!s.askedAt) s.askedAt = now;
}

void AdUnitJournal::NetworkDone(AdNetwork network, bool succeeded) {
    const double now = Now();
    std::lock_guard lock(m_mutex);
    NetworkStart& s = StartOf(network);
    // The time is that of the first report, whereas succeeded follows the latest one.
    if (!s.doneAt) s.doneAt = now;
    s.succeeded = succeeded;
}

AdUnitJournal::Snapshot AdUnitJournal::Take() const {
    Snapshot out;
    out.now = Now();
    std::lock_guard lock(m_mutex);
    out.units = m_units;
    out.admob = m_admob;
    out.applovin = m_applovin;
    return out;
}

}  // namespace lh
