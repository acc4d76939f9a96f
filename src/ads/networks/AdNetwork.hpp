#pragma once
// The ad networks the kit knows by name.

#include <string>

namespace lh {

/// An ad network. Only Admob and Applovin have adapters; ironSource is never used.
enum class AdNetwork {
    Admob = 0,       ///< Google AdMob
    Applovin = 1,    ///< AppLovin MAX
    ironSource = 2,  ///< unused
};

/// The member name; a value outside the enum gives its number in decimal.
std::string ToString(AdNetwork network);

}  // namespace lh
