#pragma once
// The kit inspector on the kit's object: it lets the board open in a development build or in
// the kit's debug mode, and while the board is open it fills it a few times a second with what
// the kit knows. It only reads the kit.

#include "platform/core/Behaviour.hpp"

namespace lh {

class TypeRegistry;

/// Feeds the running engine's InspectorPanel. Main thread only.
class KitInspector final : public Behaviour {
public:
    /// Registers the type.
    static void Register(TypeRegistry& registry);

    /// Real seconds between two fillings of the open board.
    static constexpr double kRefreshSeconds = 0.25;

    /// The board may open only in a development build or in debug mode (AdConstants).
    void OnEnable() override;
    /// Fills the open board when it has just opened or kRefreshSeconds have passed.
    void LateUpdate() override;

    /// Opens the board (the ads test panel's button); false, with a log line, when it may not
    /// open here.
    static bool Open();

private:
    bool m_wasOpen = false;
    double m_filledAt = 0;
};

}  // namespace lh
