#pragma once
// Delayed calls by name: a registered method of a behaviour, called after a delay.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.hpp"

namespace lh {

class Behaviour;
class TypeRegistry;
struct MethodInfo;
struct TimeState;

/// Keeps the pending delayed calls of an engine and runs those that are due.
class DelayedCalls {
public:
    DelayedCalls(const TimeState& time, const TypeRegistry& registry)
        : m_time(time), m_registry(registry) {}

    /// Schedules `method` of `target` after `delay` seconds of game time (and every
    /// `repeatRate` seconds after when it is above 0). False, with an error line, when the
    /// target's type has no parameterless method of that name.
    bool Add(Behaviour& target, std::string_view method, float delay, float repeatRate = 0);
    void Cancel(const Behaviour& target, std::string_view method);
    void CancelAll(const Behaviour& target);
    bool IsPending(const Behaviour& target, std::string_view method) const;
    /// Runs every call that is due, earliest first; calls whose target was destroyed are
    /// dropped. Calls added while running wait for a later pass.
    void Step();
    std::size_t Count() const { return m_calls.size(); }

private:
    struct Call {
        Ref<Behaviour> target;
        const Behaviour* key;
        std::string method;
        const MethodInfo* info;
        double due;
        float repeatRate;
        std::uint64_t order;
        bool cancelled = false;
    };
    const TimeState& m_time;
    const TypeRegistry& m_registry;
    std::vector<Call> m_calls;
    std::uint64_t m_nextOrder = 0;
};

}  // namespace lh
