/*
 * Plays the ad network behind both AdMob and MAX: seeded random draws decide what happens to
 * loads, to shows and to ads on the screen when the app goes to the background, and callbacks
 * posted to a scheduler deliver the results. A load is decided when it is requested and answered
 * after its drawn delay. A show is decided when it starts, and its closing events are posted once
 * the presenter reports the end. The changing state sits in Core under one mutex, which is
 * released before hooks or presenters are called. Posted callbacks pass a gate that the destructor
 * closes before anything else.
 */
#include "platform/sdk/sim/AdService.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/sdk/sim/CallbackGate.hpp"
#include "platform/sdk/sim/JsonlWriter.hpp"

namespace lh::sdk::sim {

namespace {

// What the service keeps for one view until DestroyView. `creative` is the last ad that filled; a
// failed load leaves it in place, so the view can go on showing it.
struct View {
    AdService::ViewSpec spec;
    AdService::ViewHooks hooks;
    std::optional<AdService::Creative> creative;
    bool impressed = false;  // the current ad has been paid for
    // Set by the first fill under AfterFirstFill or by StartViewRefresh, and not cleared while the
    // view lives.
    bool refreshOn = false;
    // A refresh is scheduled only when this is zero, so its interval counts from the last
    // outstanding answer.
    int loadsInFlight = 0;
    std::uint64_t refreshGeneration = 0;  // only the newest scheduled refresh may run
};

std::string Describe(SimNetwork network, SimFormat format, const std::string& adUnitId) {
    return std::string(SimNetworkName(network)) + " " + std::string(SimFormatName(format)) + " '" +
           adUnitId + "'";
}

// These strings go into the load log, so changing one changes what readers of the log see.
std::string_view LoadFailureName(AdService::LoadFailure failure) {
    switch (failure) {
        case AdService::LoadFailure::NoFill: return "no_fill";
        case AdService::LoadFailure::NetworkError: return "network_error";
        case AdService::LoadFailure::InternalError: return "internal_error";
        case AdService::LoadFailure::InvalidRequest: return "invalid_request";
    }
    return "no_fill";
}

}  // namespace

// One full-screen show in progress: whether the app going to the background loses its events.
struct ShowState {
    // Drawn when the show starts, but acted on only if the app goes to the background while this
    // show is the current one.
    bool losesEventsInBackground = false;
    std::atomic<bool> lost{false};  // atomic: set on the thread that reports the app state
};

// Queued callbacks capture this object as a raw pointer. That holds because Post puts them behind
// the gate, and ~AdService closes the gate before it lets go of Core.
struct AdService::Core {
    Core(const SimSettings& s, SimScheduler& sch, FullScreenPresenter& fs, BannerPresenter& bp,
         NetworkSchedulers n)
        : settings(s),
          scheduler(sch),
          networks(n),
          fullScreen(fs),
          banners(bp),
          offline(s.offline),
          random(s.seed),
          // Its own stream: the faults of shows and of the app state do not move the draws of
          // loads, so a seed keeps its load outcomes whichever of these faults are set.
          faultRandom(s.seed ^ 0x5eed5eedULL),
          screenWidth(s.screenWidth),
          screenHeight(s.screenHeight) {}

    // A private constant copy, so FormatOf can return references into it and they can be read
    // without the lock.
    const SimSettings settings;
    SimScheduler& scheduler;
    const NetworkSchedulers networks;
    FullScreenPresenter& fullScreen;
    BannerPresenter& banners;
    const std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();
    std::atomic<bool> offline;  // atomic: switched by the app, read by every load

    // Guards every member below: requests come from the main thread, answers run on simulator
    // threads.
    mutable std::mutex mutex;
    std::mt19937_64 random;
    std::mt19937_64 faultRandom;
    // Weak, because the callbacks of the show own the state. A closing show compares it with its
    // own state to learn whether it is still the current one.
    std::weak_ptr<ShowState> currentShow;  // the show on the screen, if any
    std::uint64_t nextCreativeId = 1;
    std::uint64_t nextViewId = 1;
    bool showing = false;                         // a full-screen ad covers the screen
    std::vector<std::function<void()>> heldPaid;  // paid events of the late-paid fault
    std::map<std::uint64_t, View> views;
    int screenWidth;
    int screenHeight;
    std::shared_ptr<JsonlWriter> loadRecords;  // none until RecordLoadsTo

    // One record of the load log; `result` is null for the request. Lock not held.
    void RecordLoad(SimNetwork network, SimFormat format, const std::string& adUnitId, bool view,
                    const LoadResult* result) {
        // Only the pointer is copied under the lock; the record is built and written outside it,
        // so a slow write does not hold up other requests. The copy keeps the writer alive if
        // RecordLoadsTo replaces it meanwhile.
        std::shared_ptr<JsonlWriter> writer;
        {
            std::lock_guard lock(mutex);
            writer = loadRecords;
        }
        if (!writer) return;
        nlohmann::ordered_json record;
        record["time"] = UtcTimestamp();
        // The same clock that the expiry of ads is measured on, beside the wall time above.
        record["clock"] = scheduler.Now();
        record["type"] = result ? "answer" : "request";
        record["network"] = network == SimNetwork::AdMob ? "admob" : "max";
        record["format"] = std::string(SimFormatName(format));
        record["adUnitId"] = adUnitId;
        record["view"] = view;
        if (result) {
            record["result"] =
                result->creative ? "filled" : std::string(LoadFailureName(result->failure));
            if (result->creative) record["networkName"] = result->creative->networkName;
        }
        writer->Append(record);
    }

    // A draw in [0, 1), the same on every platform for one seed. Lock held.
    double Uniform() { return static_cast<double>(random() >> 11) * 0x1.0p-53; }
    // Keeps the top 53 of 64 bits, the precision of a double, and scales them by 2^-53, so the
    // results run from 0 to 1 - 2^-53. The standard's uniform_real_distribution does not promise
    // the same numbers on every library, while the engine's raw output is fixed.
    double FaultUniform() { return static_cast<double>(faultRandom() >> 11) * 0x1.0p-53; }

    // A network without a lane of its own uses the common scheduler. Only posting goes by lane:
    // Now is read from the common scheduler for both networks, so the times of their ads lie on
    // one clock.
    SimScheduler& SchedulerOf(SimNetwork network) const {
        SimScheduler* lane = network == SimNetwork::AdMob ? networks.admob : networks.max;
        return lane ? *lane : scheduler;
    }

    const AdFormatSettings& FormatOf(SimNetwork network, SimFormat format) const {
        if (network == SimNetwork::AdMob) {
            switch (format) {
                case SimFormat::Banner: return settings.admob.banner;
                case SimFormat::Mrec: return settings.admob.mrec;
                case SimFormat::Interstitial: return settings.admob.interstitial;
                case SimFormat::Rewarded: return settings.admob.rewarded;
                case SimFormat::AppOpen: return settings.admob.appOpen;
            }
        }
        switch (format) {
            case SimFormat::Banner: return settings.max.banner;
            case SimFormat::Mrec: return settings.max.mrec;
            case SimFormat::Rewarded: return settings.max.rewarded;
            // MAX offers no app-open ads; its full-screen settings are the interstitial's.
            case SimFormat::Interstitial:
            case SimFormat::AppOpen: return settings.max.interstitial;
        }
        return settings.max.interstitial;
    }

    // Every callback reaches a scheduler through here and so gets the gate's guard. It does not
    // take the mutex and may be called with it held, as Show and ScheduleRefresh do.
    void Post(SimNetwork network, double delay, std::function<void()> callback,
              std::string description) {
        SchedulerOf(network).Post(delay, CallbackGate::Guard(gate, std::move(callback)),
                                  std::move(description));
    }

    // With `answers` false nothing is posted, and the delay and the result go unused.
    struct Draw {
        bool answers = true;
        double delay = 0;
        LoadResult result;
    };

    // Decides the outcome of one load. Every draw is made whatever the outcome, so one seed
    // gives the same sequence of outcomes whichever faults are configured. Lock held.
    Draw DrawLoad(SimNetwork network, SimFormat format, const std::string& adUnitId) {
        const AdFormatSettings& f = FormatOf(network, format);
        // The number and order of these five draws belong to what a seed means: adding, removing
        // or swapping one changes the outcomes that existing seeds give.
        const double uNever = Uniform();
        const double uError = Uniform();
        const double uFill = Uniform();
        const double uJitter = Uniform();
        const double uName = Uniform();
        Draw draw;
        // uJitter spreads the delay evenly around the latency. Latency 1.0 with jitter 0.5 and a
        // draw of 0.9 gives 1.0 + 0.8 * 0.5 = 1.4; latency 0.2 with jitter 0.5 and a draw of 0
        // gives -0.3, raised to 0.
        draw.delay = std::max(0.0, f.loadLatency + (2 * uJitter - 1) * f.loadJitter);
        // The first case that matches wins, so being offline hides the simulated faults. The
        // faults use separate draws and their chances multiply: with neverAnswer 0.1, loadError
        // 0.2 and fillRate 0.5, 0.9 * 0.8 * 0.5 = 36% of loads fill. Offline is read at the
        // request, so a load already under way can still fill after the connection goes.
        if (offline.load()) {
            draw.result = {std::nullopt, LoadFailure::NetworkError,
                           "No network connection (offline)"};
        } else if (adUnitId.empty()) {
            draw.result = {std::nullopt, LoadFailure::InvalidRequest,
                           "Invalid request: empty ad unit id"};
        } else if (uNever < f.faults.neverAnswer) {
            draw.answers = false;
        } else if (uError < f.faults.loadError) {
            draw.result = {std::nullopt, LoadFailure::InternalError,
                           "Internal error (simulated fault)"};
        } else if (uFill < f.fillRate) {
            Creative c;
            // Only fills use up an id, and both networks share the one sequence.
            c.id = nextCreativeId++;
            c.network = network;
            c.format = format;
            c.adUnitId = adUnitId;
            c.paidMicros = f.paidMicros;
            c.revenue = f.revenue;
            if (network == SimNetwork::AdMob) {
                c.networkName = "AdMob";
                c.currencyCode = settings.admob.currencyCode;
            } else {
                const auto& names = settings.max.networkNames;
                // Three names and a draw of 0.7 give 2.1, so index 2. With an empty list size() -
                // 1 wraps to the largest value, min picks 0, and the check for an empty list below
                // keeps that index from being used.
                const auto index =
                    std::min(names.size() - 1, static_cast<std::size_t>(uName * names.size()));
                c.networkName = names.empty() ? std::string("AppLovin") : names[index];
                c.currencyCode = "USD";
                c.waterfallName = settings.max.waterfallName;
                c.waterfallTestName = settings.max.waterfallTestName;
            }
            draw.result.creative = std::move(c);
        } else {
            draw.result = {std::nullopt, LoadFailure::NoFill, "No fill"};
        }
        return draw;
    }

    // Stamps the arrival time on an answer that brought an ad.
    void Arrive(LoadResult& result) {
        if (!result.creative) return;
        // Read at delivery, so the lifetime starts when the ad arrives and not when it was
        // requested: an ad arriving at 100 with an expiry of 50 can be shown until just before
        // 150.
        const double now = scheduler.Now();
        result.creative->loadedAt = now;
        result.creative->expiresAt =
            now + FormatOf(result.creative->network, result.creative->format).expiry;
    }

    // The view must have a creative, which is dereferenced unchecked. Callers hold the lock and
    // test for one or have just stored it.
    static BannerViewInfo InfoOf(std::uint64_t id, const View& view) {
        const Creative& c = *view.creative;
        return BannerViewInfo{id,
                              view.spec.network,
                              view.spec.format,
                              view.spec.adUnitId,
                              view.spec.anchor,
                              view.spec.width,
                              view.spec.height,
                              c.networkName + " test " + std::string(SimFormatName(c.format)) +
                                  " #" + std::to_string(c.id)};
    }

    // The view is looked up again when the event runs, because it may be destroyed during the
    // latency; then no paid event is raised. The creative is captured by value, so a refresh in
    // between does not change which ad is reported.
    void PostViewPaid(std::uint64_t id, const Creative& creative) {
        Post(
            creative.network, settings.eventLatency,
            [this, id, creative] {
                ViewHooks hooks;
                {
                    std::lock_guard lock(mutex);
                    auto it = views.find(id);
                    if (it == views.end()) return;
                    hooks = it->second.hooks;
                }
                if (hooks.paid) hooks.paid(creative);
            },
            Describe(creative.network, creative.format, creative.adUnitId) + " view paid");
    }

    // Raising the generation makes any refresh scheduled earlier for this view do nothing when its
    // time comes, so at most one is live. The callback takes the mutex held here, so a scheduler
    // that ran it inside Post would deadlock.
    void ScheduleRefresh(std::uint64_t id, View& view) {  // lock held
        const std::uint64_t generation = ++view.refreshGeneration;
        const AdFormatSettings& f = FormatOf(view.spec.network, view.spec.format);
        Post(
            view.spec.network, f.refreshInterval,
            [this, id, generation] {
                {
                    std::lock_guard lock(mutex);
                    auto it = views.find(id);
                    if (it == views.end() || !it->second.refreshOn ||
                        it->second.refreshGeneration != generation) {
                        return;
                    }
                }
                // Called after the lock is released, because ViewLoad takes the same mutex and
                // std::mutex is not recursive.
                ViewLoad(id);
            },
            Describe(view.spec.network, view.spec.format, view.spec.adUnitId) + " view refresh");
    }

    // Used by explicit loads and by refreshes. The outcome is fixed here under the lock and only
    // its delivery waits. An id that is unknown or already destroyed is ignored.
    void ViewLoad(std::uint64_t id) {
        Draw draw;
        std::string what;
        SimNetwork network;
        SimFormat format;
        std::string adUnitId;
        {
            std::lock_guard lock(mutex);
            auto it = views.find(id);
            if (it == views.end()) return;
            View& view = it->second;
            network = view.spec.network;
            draw = DrawLoad(view.spec.network, view.spec.format, view.spec.adUnitId);
            what = Describe(view.spec.network, view.spec.format, view.spec.adUnitId);
            format = view.spec.format;
            adUnitId = view.spec.adUnitId;
            // Counted in the same locked section as the draw, so an earlier load that answers
            // meanwhile sees this one pending and leaves the next refresh to it.
            ++view.loadsInFlight;
        }
        // Needs the lock released, since RecordLoad takes it. The values it uses were copied above
        // because the view may be destroyed from here on.
        RecordLoad(network, format, adUnitId, true, nullptr);
        if (!draw.answers) {
            Log::Debug("Simulated " + what + " view load never answers (fault)");
            return;
        }
        Post(
            network, draw.delay,
            [this, id, result = std::move(draw.result)]() mutable { ViewAnswered(id, result); },
            what + " view load");
    }

    // Works in two steps: under the lock it updates the view and copies what is needed, then
    // without the lock it writes the record, calls a hook and tells the presenter. A hook may thus
    // call back into the service.
    void ViewAnswered(std::uint64_t id, LoadResult& result) {
        Arrive(result);
        ViewHooks hooks;
        std::optional<BannerViewInfo> show;
        ViewSpec answered;
        {
            std::lock_guard lock(mutex);
            auto it = views.find(id);
            // The view was destroyed while the load was under way, so the answer is dropped
            // without a hook call or a log record.
            if (it == views.end()) return;
            View& view = it->second;
            --view.loadsInFlight;
            if (result.creative) {
                view.creative = result.creative;
                // A new ad earns its own paid event, even if the one before it was already paid
                // for.
                view.impressed = false;
                if (view.spec.refresh == RefreshMode::AfterFirstFill) view.refreshOn = true;
                const AdFaults& faults = FormatOf(view.spec.network, view.spec.format).faults;
                // The draw is made only for a hidden view, and from the fault stream, so it leaves
                // the outcomes of later loads as they were.
                if (!view.spec.visible && FaultUniform() < faults.showWhenHidden) {
                    Log::Debug("Simulated " + Describe(view.spec.network, view.spec.format,
                                                       view.spec.adUnitId) +
                               " view shows itself while hidden (fault)");
                    view.spec.visible = true;
                }
                // An ad on a visible view is paid for as soon as it arrives. On a hidden view
                // `impressed` stays false, and SetViewVisible pays when the ad is first shown.
                if (view.spec.visible) {
                    show = InfoOf(id, view);
                    view.impressed = true;
                }
            }
            hooks = view.hooks;
            // Also reached after a failed load, so once refreshing is on a failure does not end
            // the cycle. If the first load of an AfterFirstFill view fails, refreshOn is still
            // false and nothing is retried.
            if (view.refreshOn && view.loadsInFlight == 0) ScheduleRefresh(id, view);
            answered = view.spec;
        }
        RecordLoad(answered.network, answered.format, answered.adUnitId, true, &result);
        if (result.creative) {
            // The loaded hook runs before the presenter shows the view, and the paid event follows
            // one event latency later.
            if (hooks.loaded) hooks.loaded(*result.creative);
        } else if (hooks.failed) {
            hooks.failed(result.failure, result.message);
        }
        if (show) {
            banners.ShowView(*show);
            PostViewPaid(id, *result.creative);
        }
    }
};

AdService::AdService(const SimSettings& settings, SimScheduler& scheduler,
                     FullScreenPresenter& fullScreen, BannerPresenter& banners,
                     NetworkSchedulers networks)
    : m_core(std::make_shared<Core>(settings, scheduler, fullScreen, banners, networks)) {}

AdService::~AdService() {
    // Must come first, so that queued callbacks stop before the state they point to is torn down.
    m_core->gate->Close();
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(m_core->mutex);
        for (const auto& [id, view] : m_core->views) ids.push_back(id);
        m_core->views.clear();
    }
    // The presenter is called without the lock, from a list of ids, because the map has already
    // been emptied. It is told of every view, including those that were not on the screen.
    for (auto id : ids) m_core->banners.RemoveView(id);
}

// The outcome is drawn on the caller's thread, so the order of calls decides which draws each load
// gets. `onResult` must hold a function, as it is called unchecked, and it is not called at all
// for a load that never answers.
void AdService::Load(SimNetwork network, SimFormat format, const std::string& adUnitId,
                     std::function<void(const LoadResult&)> onResult) {
    Core::Draw draw;
    {
        std::lock_guard lock(m_core->mutex);
        draw = m_core->DrawLoad(network, format, adUnitId);
    }
    const std::string what = Describe(network, format, adUnitId);
    m_core->RecordLoad(network, format, adUnitId, false, nullptr);
    if (!draw.answers) {
        Log::Debug("Simulated " + what + " load never answers (fault)");
        return;
    }
    Core* core = m_core.get();
    m_core->Post(
        network, draw.delay,
        [core, network, format, adUnitId, result = std::move(draw.result),
         onResult = std::move(onResult)]() mutable {
            // The arrival is stamped before the record and the callback, so whoever receives the
            // ad can already ask IsUnexpired.
            core->Arrive(result);
            core->RecordLoad(network, format, adUnitId, false, &result);
            onResult(result);
        },
        what + " load");
}

// An ad is expired at the very moment of expiresAt, in line with the >= test in Show.
bool AdService::IsUnexpired(const Creative& creative) const { return Now() < creative.expiresAt; }

// Settles under the lock whether the show starts and which faults it gets, posts the opening
// events, and leaves reward, close and any payment after the close to the presenter's callback. A
// refused show posts only `failed`.
void AdService::Show(const Creative& creative, ShowHooks hooks) {
    // Shared, because the posted failure and the presenter's callback use the hooks after this
    // call has returned.
    auto shared = std::make_shared<ShowHooks>(std::move(hooks));
    const std::string what = Describe(creative.network, creative.format, creative.adUnitId);
    const AdFormatSettings& f = m_core->FormatOf(creative.network, creative.format);
    const SimNetwork network = creative.network;
    const bool rewarded = creative.format == SimFormat::Rewarded;
    auto state = std::make_shared<ShowState>();
    std::optional<std::pair<ShowFailure, std::string>> failure;
    bool rewardAfterClose = false, rewardNever = false, paidAfterClose = false, twice = false;
    Core* core = m_core.get();
    // Posts one event of this show: dropped once the show lost its events, raised twice under
    // the duplicate-events fault.
    auto post = [core, state, network](double delay, std::function<void()> event,
                                       const std::string& description, bool duplicate) {
        // A hook that the caller left empty is skipped, so hooks are optional.
        if (!event) return;
        auto guarded = [state, event] {
            // Checked when the event runs and not when it is posted, so events already queued when
            // the app goes to the background are dropped too.
            if (!state->lost) event();
        };
        core->Post(network, delay, guarded, description);
        if (duplicate) core->Post(network, delay, guarded, description + " (again)");
    };
    {
        std::lock_guard lock(m_core->mutex);
        // All seven draws are made before any decision, so each show takes three values from
        // `random` and four from `faultRandom`, whether it starts or is refused.
        const double uFail = m_core->Uniform();
        const double uLate = m_core->Uniform();
        const double uReward = m_core->Uniform();
        const bool drawnNever = m_core->FaultUniform() < f.faults.rewardNever;
        const bool drawnPaidAfter = m_core->FaultUniform() < f.faults.paidAfterClose;
        const bool drawnTwice = m_core->FaultUniform() < f.faults.duplicateEvents;
        const bool drawnLost = m_core->FaultUniform() < f.faults.lostOnBackground;
        if (m_core->showing) {
            failure.emplace(ShowFailure::AlreadyShowing,
                            "Another full-screen ad is already showing");
        } else if (Now() >= creative.expiresAt) {
            failure.emplace(ShowFailure::Expired, "The ad has expired");
        } else if (uFail < f.faults.showFailure) {
            failure.emplace(ShowFailure::Failed, "The ad failed to show (simulated fault)");
        } else {
            // Tested and set within one locked section, so two shows started at the same time
            // cannot both begin.
            m_core->showing = true;
            m_core->currentShow = state;
            state->losesEventsInBackground = drawnLost;
            // The two reward faults apply only to rewarded ads. If both are drawn, never paying
            // wins, because no reward is posted at all.
            rewardAfterClose = rewarded && uReward < f.faults.rewardAfterClose;
            rewardNever = rewarded && drawnNever;
            twice = drawnTwice;
            const double latency = m_core->settings.eventLatency;
            post(latency, shared->opened, what + " opened", twice);
            post(latency, shared->impression, what + " impression", twice);
            // Payments held back from earlier shows are released by this one. The list is emptied
            // before this show's own payment may be added below, so that one waits for the next
            // show.
            for (auto& held : m_core->heldPaid)
                m_core->Post(network, latency, std::move(held),
                             what + " late paid of the previous show");
            m_core->heldPaid.clear();
            if (shared->paid) {
                // If both payment faults are drawn, the late one wins and the payment is not also
                // posted after the close.
                if (uLate < f.faults.latePaid) {
                    auto paid = shared->paid;
                    // Released only by a later show that really starts; a refused show leaves it
                    // waiting, and if no other show starts it is never raised.
                    m_core->heldPaid.push_back([state, paid, twice] {
                        paid();
                        if (twice) paid();
                    });
                } else if (drawnPaidAfter) {
                    paidAfterClose = true;
                } else {
                    post(latency, shared->paid, what + " paid", twice);
                }
            }
        }
    }
    if (failure) {
        if (shared->failed) {
            // Posted, so the caller hears of the refusal after the event latency and not inside
            // Show.
            m_core->Post(
                network, m_core->settings.eventLatency,
                [shared, failure] { shared->failed(failure->first, failure->second); },
                what + " failed to show");
        }
        return;
    }
    FullScreenAdRequest request{creative.network,     creative.format, creative.adUnitId,
                                creative.networkName, f.showDuration,  rewarded};
    auto gate = m_core->gate;
    // Lets only the first close through, even if the presenter reports two from different threads.
    auto once = std::make_shared<std::atomic<bool>>(false);
    const double rewardGap = f.rewardGap;
    const double paidGap = f.paidGap;
    // Called with the lock released, since the callback takes it and a presenter may close at
    // once. The callback holds the gate by itself because it may come after the service is gone:
    // `core` is a raw pointer and must not be touched before the gate gives a pass.
    m_core->fullScreen.Present(request, [core, gate, shared, state, once, what, rewarded,
                                         rewardAfterClose, rewardNever, paidAfterClose, twice,
                                         rewardGap, paidGap, post](FullScreenOutcome outcome) {
        if (once->exchange(true)) {
            Log::Warning("Full-screen presenter closed " + what +
                         " twice; the second close is ignored");
            return;
        }
        auto pass = gate->Enter();
        if (!pass) return;
        {
            std::lock_guard lock(core->mutex);
            // A show that lost its events in the background has already given up the screen, and
            // another may have started since. Without this comparison its late close would mark
            // the newer show as finished.
            if (core->currentShow.lock() == state) {
                core->showing = false;
                core->currentShow.reset();
            }
        }
        // Nothing is posted for a lost show, so the app gets neither a close nor a reward.
        if (state->lost) {
            Log::Debug("Simulated " + what + " closed after losing its events (fault)");
            return;
        }
        const double latency = core->settings.eventLatency;
        // A reward needs a rewarded ad watched to its end and a hook to receive it; an ad closed
        // early gets only the close.
        const bool reward = rewarded && outcome.watchedToEnd && shared->reward && !rewardNever;
        if (rewarded && outcome.watchedToEnd && rewardNever)
            Log::Debug("Simulated " + what + " watched to the end pays no reward (fault)");
        // The later of reward and close comes rewardGap after the earlier one.
        const double closeAt = reward && !rewardAfterClose ? latency + rewardGap : latency;
        // With latency 0.1 and rewardGap 0.5 the reward comes at 0.1 and the close at 0.6, counted
        // from the presenter's report. Under the after-close fault the close comes at 0.1 and the
        // reward at 0.6. With no reward to pay, the close comes at 0.1.
        if (reward && !rewardAfterClose) post(latency, shared->reward, what + " reward", twice);
        post(closeAt, shared->closed, what + " closed", twice);
        if (reward && rewardAfterClose)
            post(latency + rewardGap, shared->reward, what + " reward after close", twice);
        // Counted from the close event, so with a close at 0.6 and a paidGap of 0.3 the payment
        // comes at 0.9. It can come before a late reward if paidGap is smaller than rewardGap.
        if (paidAfterClose)
            post(closeAt + paidGap, shared->paid, what + " paid after close", twice);
    });
}

void AdService::SetAppInForeground(bool foreground) {
    if (foreground) return;  // what the background broke stays broken on the return
    std::vector<std::uint64_t> hidden;
    {
        std::lock_guard lock(m_core->mutex);
        // No draw is made for the show here; its fate was settled when it started.
        if (auto show = m_core->currentShow.lock(); show && show->losesEventsInBackground) {
            Log::Debug("Simulated full-screen show loses its events in the background (fault)");
            show->lost = true;
            m_core->showing = false;  // the ad is gone when the app comes back
            m_core->currentShow.reset();
        }
        for (auto& [id, view] : m_core->views) {
            const AdFaults& faults = m_core->FormatOf(view.spec.network, view.spec.format).faults;
            // A hidden view makes no draw, as the visibility is tested first.
            if (view.spec.visible && m_core->FaultUniform() < faults.lostOnBackground) {
                // Stored in the spec, so a later refresh treats the view as hidden.
                // SetViewVisible(true) brings it back.
                view.spec.visible = false;
                hidden.push_back(id);
            }
        }
    }
    for (std::uint64_t id : hidden) {
        Log::Debug("Simulated view leaves the screen in the background (fault)");
        m_core->banners.RemoveView(id);
    }
}

// Only registers the view. Nothing is loaded or shown until LoadView is called or refreshing is
// started.
std::uint64_t AdService::CreateView(const ViewSpec& spec, ViewHooks hooks) {
    std::lock_guard lock(m_core->mutex);
    const std::uint64_t id = m_core->nextViewId++;
    View view;
    view.spec = spec;
    view.hooks = std::move(hooks);
    m_core->views.emplace(id, std::move(view));
    return id;
}

void AdService::LoadView(std::uint64_t viewId) { m_core->ViewLoad(viewId); }

// Starts the cycle without waiting for a first fill. A repeated call changes nothing, so it does
// not restart the running interval. With a load under way the schedule is left to ViewAnswered.
void AdService::StartViewRefresh(std::uint64_t viewId) {
    std::lock_guard lock(m_core->mutex);
    auto it = m_core->views.find(viewId);
    if (it == m_core->views.end() || it->second.refreshOn) return;
    it->second.refreshOn = true;
    if (it->second.loadsInFlight == 0) m_core->ScheduleRefresh(viewId, it->second);
}

// A view without an ad only remembers the setting, and its next fill acts on it. Hiding keeps the
// ad and its paid mark, so showing it again brings back the same ad.
void AdService::SetViewVisible(std::uint64_t viewId, bool visible) {
    std::optional<BannerViewInfo> show;
    std::optional<Creative> pay;
    {
        std::lock_guard lock(m_core->mutex);
        auto it = m_core->views.find(viewId);
        if (it == m_core->views.end()) return;
        View& view = it->second;
        view.spec.visible = visible;
        if (visible && view.creative) {
            show = Core::InfoOf(viewId, view);
            // Makes sure that an ad is paid for once, however often its view is hidden and shown.
            if (!view.impressed) {
                view.impressed = true;
                pay = view.creative;
            }
        }
    }
    if (!visible) {
        m_core->banners.RemoveView(viewId);
        return;
    }
    if (show) m_core->banners.ShowView(*show);
    if (pay) m_core->PostViewPaid(viewId, *pay);
}

// A view on the screen is given to the presenter again with the new width. A hidden or empty one
// only stores it for the next time it is shown.
void AdService::SetViewWidth(std::uint64_t viewId, int width) {
    std::optional<BannerViewInfo> show;
    {
        std::lock_guard lock(m_core->mutex);
        auto it = m_core->views.find(viewId);
        if (it == m_core->views.end()) return;
        it->second.spec.width = width;
        if (it->second.spec.visible && it->second.creative) show = Core::InfoOf(viewId, it->second);
    }
    if (show) m_core->banners.ShowView(*show);
}

void AdService::DestroyView(std::uint64_t viewId) {
    {
        std::lock_guard lock(m_core->mutex);
        // Erased before the presenter is told, so answers, payments and refreshes still queued
        // find no view and do nothing. An unknown id or a second call ends here.
        if (m_core->views.erase(viewId) == 0) return;
    }
    m_core->banners.RemoveView(viewId);
}

void AdService::Post(SimNetwork network, double delaySeconds, std::function<void()> callback,
                     std::string description) {
    m_core->Post(network, delaySeconds, std::move(callback), std::move(description));
}

void AdService::PostEvent(SimNetwork network, std::function<void()> callback,
                          std::string description) {
    m_core->Post(network, m_core->settings.eventLatency, std::move(callback),
                 std::move(description));
}

double AdService::Now() const { return m_core->scheduler.Now(); }

void AdService::SetOffline(bool offline) { m_core->offline.store(offline); }

bool AdService::IsOffline() const { return m_core->offline.load(); }

void AdService::SetScreenSize(int width, int height) {
    std::lock_guard lock(m_core->mutex);
    // At least 1 in each direction, so a minimised window reporting 0 cannot give layout code an
    // empty screen.
    m_core->screenWidth = std::max(1, width);
    m_core->screenHeight = std::max(1, height);
}

std::pair<int, int> AdService::ScreenSize() const {
    std::lock_guard lock(m_core->mutex);
    return {m_core->screenWidth, m_core->screenHeight};
}

// The reference points into Core and is valid as long as the service lives; the settings do not
// change after construction.
const SimSettings& AdService::Settings() const { return m_core->settings; }

void AdService::RecordLoadsTo(const std::filesystem::path& file) {
    auto writer = std::make_shared<JsonlWriter>(file);
    // The lock covers only the exchange of the pointer. A record already being written to the
    // previous file is finished there, since RecordLoad holds its own reference.
    std::lock_guard lock(m_core->mutex);
    m_core->loadRecords = std::move(writer);
}

}  // namespace lh::sdk::sim
