#pragma once
// A small world for the engine-core tests: an engine whose test behaviours write every callback
// they receive into one shared journal, as "<label>.<Callback>".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.hpp"

namespace lh::test {

using Journal = std::vector<std::string>;

/// Records each engine callback; `When` adds an action run right after a callback is recorded.
class Probe : public Behaviour {
public:
    Probe(Journal& journal, std::string label) : m_journal(journal), m_label(std::move(label)) {}

    /// Runs `action` each time `callback` is recorded; an empty action removes it.
    void When(const std::string& callback, std::function<void()> action) {
        m_actions[callback] = std::move(action);
    }
    const std::string& label() const { return m_label; }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    /// Registered as "Ping": the target of delayed calls and bindings.
    void Ping() { Note("Ping"); }
    /// Registered as "Say": a method that takes an argument.
    void Say(int n) { Note("Say " + std::to_string(n)); }

private:
    void Note(const std::string& callback) {
        m_journal.push_back(m_label + "." + callback);
        if (auto it = m_actions.find(callback); it != m_actions.end() && it->second) {
            auto action = it->second;  // the action may replace itself
            action();
        }
    }
    Journal& m_journal;
    std::string m_label;
    std::map<std::string, std::function<void()>> m_actions;
};

/// A component that is not a behaviour: found by queries, gets no callbacks.
class Marker : public Component {};

class CoreTest : public ::testing::Test {
protected:
    /// One frame of exactly one fixed step, so every frame has one FixedUpdate per behaviour.
    static constexpr float kFrame = 0.02f;

    CoreTest() {
        engine.Registry()
            .Register<Probe>("Probe")
            .Method("Ping", &Probe::Ping)
            .Method("Say", &Probe::Say);
    }

    /// A new root object named `name` carrying a probe labelled `name`.
    Probe& MakeProbe(const std::string& name, GameObject* parent = nullptr) {
        return engine.CreateObject(name, parent).AddComponent<Probe>(journal, name);
    }
    /// The journal so far, emptied.
    Journal Take() { return std::exchange(journal, {}); }
    /// How many entries of the journal are exactly `entry`.
    int CountOf(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }

    Journal journal;  // declared first: the engine's teardown still writes to it
    Engine engine;
};

}  // namespace lh::test
