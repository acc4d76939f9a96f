// The ad enums: values and names are part of the interface (names travel in analytics text), and
// the AdMob-to-MAX position table.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ads/networks/AdFormat.hpp"
#include "ads/networks/AdNetwork.hpp"
#include "ads/networks/AnalyticsType.hpp"
#include "ads/networks/BannerWidth.hpp"
#include "ads/networks/MaxBannerPosition.hpp"

namespace lh {
namespace {

// Goes from number to name, so one check pins both: renaming a member or moving it to another
// number fails. Only listed pairs are checked, so a new member needs its own entry here to be
// covered.
template <class E>
void ExpectNamesAndValues(const std::vector<std::pair<std::string, int>>& members) {
    for (const auto& [name, value] : members)
        EXPECT_EQ(ToString(static_cast<E>(value)), name) << value;
    // C#-like: a value outside the enum gives its number.
    EXPECT_EQ(ToString(static_cast<E>(42)), "42");
}

// Spelling and case count, as in "ironSource" with its small first letter, because these texts end
// up in analytics, where a changed name would read as a different one.
TEST(AdEnumsTest, MemberNamesAndValuesAreExact) {
    ExpectNamesAndValues<AdFormat>({{"Banner", 0},
                                    {"MREC", 1},
                                    {"Interstitial", 2},
                                    {"Rewarded", 3},
                                    {"AppOpen", 4},
                                    {"NativeAd", 5},
                                    {"RewardedInt", 6}});
    ExpectNamesAndValues<AdNetwork>({{"Admob", 0}, {"Applovin", 1}, {"ironSource", 2}});
    ExpectNamesAndValues<AnalyticsType>({{"Extras", 0}, {"GameData", 1}});
    ExpectNamesAndValues<BannerWidth>({{"Full", 0}, {"Half", 1}});
    // These numbers do not agree with those of MaxBannerPosition below: 0 is Top here but TopLeft
    // there, and 1 is Bottom here but TopCenter there. A plain cast between the two would
    // therefore misplace a banner, which is why the conversion goes through a table.
    ExpectNamesAndValues<AdViewPosition>({{"Top", 0},
                                          {"Bottom", 1},
                                          {"TopLeft", 2},
                                          {"TopRight", 3},
                                          {"BottomLeft", 4},
                                          {"BottomRight", 5},
                                          {"Center", 6}});
    ExpectNamesAndValues<MaxBannerPosition>({{"TopLeft", 0},
                                             {"TopCenter", 1},
                                             {"TopRight", 2},
                                             {"Centered", 3},
                                             {"CenterLeft", 4},
                                             {"CenterRight", 5},
                                             {"BottomLeft", 6},
                                             {"BottomCenter", 7},
                                             {"BottomRight", 8}});
}

// Values 0 to 6 are the named positions. 7, -1 and 1000 lie outside the enum and must all give
// BottomCenter, the same result as Bottom, so an unknown setting still yields a usable place.
TEST(AdEnumsTest, AdmobPositionsMapToMaxPositions) {
    // The AdMob side is kept as a plain int so that numbers without a member can stand in the same
    // list.
    const std::vector<std::pair<int, MaxBannerPosition>> cases = {
        {0, MaxBannerPosition::TopCenter},     {1, MaxBannerPosition::BottomCenter},
        {2, MaxBannerPosition::TopLeft},       {3, MaxBannerPosition::TopRight},
        {4, MaxBannerPosition::BottomLeft},    {5, MaxBannerPosition::BottomRight},
        {6, MaxBannerPosition::Centered},      {7, MaxBannerPosition::BottomCenter},
        {-1, MaxBannerPosition::BottomCenter}, {1000, MaxBannerPosition::BottomCenter},
    };
    // The cast happens only here, and the number is printed on failure because a position outside
    // the enum has no name to show.
    for (const auto& [admob, max] : cases)
        EXPECT_EQ(ToMaxBannerPosition(static_cast<AdViewPosition>(admob)), max) << admob;
}

}  // namespace
}  // namespace lh
