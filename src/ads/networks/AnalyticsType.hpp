#pragma once
// The kind of a custom analytics event.

#include <string>

namespace lh {

/// Kind of a custom analytics event; only Extras is ever passed.
enum class AnalyticsType {
    Extras = 0,
    GameData = 1,
};

/// The member name; a value outside the enum gives its number in decimal.
std::string ToString(AnalyticsType type);

}  // namespace lh
