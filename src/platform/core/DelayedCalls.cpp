/*
 * Keeps a flat list of named method calls with due times in game seconds and runs the ones that
 * have come due on each Step. Add resolves the method name once, through the type registry, and
 * stores the result with the entry. Cancel and CancelAll only flag entries; Step alone erases
 * them, after its run, so a called method can cancel calls while Step is still working through the
 * list.
 */
#include "platform/core/DelayedCalls.hpp"

#include <algorithm>

#include "platform/core/Behaviour.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // seconds; absorbs float steps adding up to a delay
}

bool DelayedCalls::Add(Behaviour& target, std::string_view method, float delay, float repeatRate) {
    const TypeInfo* type = m_registry.Of(target);
    const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
    if (!info || info->argKind != 0) {
        std::string typeName = type ? type->name : typeid(target).name();
        Log::Error("Invoke: \"" + std::string(method) + "\" is not a registered method without "
                   "arguments of " + typeName + " (object \"" + target.gameObject().Path() + "\")");
        return false;
    }
    // `key` is the plain address, used for comparison and not dereferenced, while `target` tells
    // whether the behaviour still exists. A negative delay counts as 0, which makes the call due
    // at the next Step.
    m_calls.push_back(Call{Ref<Behaviour>(&target), &target, std::string(method), info,
                           m_time.time + std::max(0.0f, delay), repeatRate, m_nextOrder++});
    return true;
}

void DelayedCalls::Cancel(const Behaviour& target, std::string_view method) {
    for (auto& c : m_calls)
        if (c.key == &target && c.method == method) c.cancelled = true;
}

void DelayedCalls::CancelAll(const Behaviour& target) {
    for (auto& c : m_calls)
        if (c.key == &target) c.cancelled = true;
}

bool DelayedCalls::IsPending(const Behaviour& target, std::string_view method) const {
    return std::any_of(m_calls.begin(), m_calls.end(), [&](const Call& c) {
        return !c.cancelled && c.key == &target && c.method == method && c.target;
    });
}

void DelayedCalls::Step() {
    // Gather what is due now; calls added by the methods we run wait for a later pass.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < m_calls.size(); ++i) {
        const Call& c = m_calls[i];
        // With due at 1.0, a clock that has summed to 0.9999995 still fires in this pass instead
        // of one frame late.
        if (!c.cancelled && m_time.time + kTimeEpsilon >= c.due) due.push_back(i);
    }
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        const Call &x = m_calls[a], &y = m_calls[b];
        return x.due != y.due ? x.due < y.due : x.order < y.order;
    });
    // Order numbers stand in for positions from here on: a called method may add entries and
    // reallocate m_calls, so each call is looked up afresh.
    std::vector<std::uint64_t> dueOrders;
    for (std::size_t i : due) dueOrders.push_back(m_calls[i].order);
    for (std::uint64_t order : dueOrders) {
        auto it = std::find_if(m_calls.begin(), m_calls.end(),
                               [&](const Call& c) { return c.order == order; });
        if (it == m_calls.end() || it->cancelled) continue;
        Behaviour* target = it->target.Get();
        if (!target || target->IsDestroyPending()) {
            it->cancelled = true;
            continue;
        }
        const MethodInfo* info = it->info;
        // The entry is updated before the call so that the method can cancel its own repeat. The
        // next due time builds on the old one, not on the clock, so repeats don't drift. An entry
        // runs at most once per Step: due 1.0, rate 0.5 and time 2.2 give one run now, then due
        // 1.5 for the next Step.
        if (it->repeatRate > 0)
            it->due += it->repeatRate;
        else
            it->cancelled = true;
        // The call may add or cancel calls: `it` is not used after this line.
        info->call(*target, MethodArg{});
    }
    std::erase_if(m_calls, [](const Call& c) { return c.cancelled || !c.target; });
}

}  // namespace lh
