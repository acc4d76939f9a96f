#pragma once
// The unit id and format of an ad request, carried to the revenue report of its paid impression.

#include <string>
#include <utility>

#include "ads/networks/AdFormat.hpp"

namespace lh {

/// A value record, copied, never shared: the adapter keeps one per format and overwrites it on
/// each request of that format.
struct AdImpressionData {
    /// Both fields at once.
    AdImpressionData(std::string adUnit, AdFormat format)
        : AdUnit(std::move(adUnit)), Format(format) {}

    std::string AdUnit;  ///< the ad unit id used for the request
    AdFormat Format;     ///< the format of that request
};

}  // namespace lh
