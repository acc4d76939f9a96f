#pragma once
// The start-up screen's title: grows in, then pulses while the first scene waits.

#include "platform/core/Behaviour.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

class StartupPulse : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    float growSeconds = 0.5f;   ///< time to grow from nothing to full size
    float pulseScale = 1.1f;    ///< size at the top of a pulse
    float pulseSeconds = 0.6f;  ///< half a pulse
    std::string readyText = "Ledgehop";

    void Start() override;
    /// Number of pulses completed (headless runs report it).
    int pulses() const { return m_pulses; }

private:
    void Grow();
    void Pulse(bool up);
    int m_pulses = 0;
};

}  // namespace lh
