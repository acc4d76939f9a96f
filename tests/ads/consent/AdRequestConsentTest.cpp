// What the ad networks are told about consent comes from ConsentManager's flags: at their start
// values AdMob's requests carry "npa" = "0" and MAX hears that the user consented.

#include <gtest/gtest.h>

#include "ads/AdsManagerTestWorld.hpp"
#include "ads/ConsentManager.hpp"

namespace lh {
namespace {

TEST(AdRequestConsentTest, AdmobNpaAndMaxConsentFollowIsPersonalized) {
    const struct {
        const char* name;
        bool setPersonalized;  // false: the start value stays
        bool personalized;
        const char* npa;
    } cases[] = {{"start values", false, true, "0"}, {"not personalised", true, false, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::KitWorld world;
        if (c.setPersonalized) ConsentManager::isPersonalized() = c.personalized;
        EXPECT_EQ(ConsentManager::isPersonalized(), c.personalized);
        world.StartKit();

        const auto requests = world.sims->AdMob().Requests();
        ASSERT_FALSE(requests.empty());
        for (const auto& request : requests) {
            ASSERT_TRUE(request.extras.contains("npa"));
            EXPECT_EQ(request.extras.at("npa"), c.npa);
        }
        EXPECT_EQ(world.sims->Max().GetConfiguration().hasUserConsent, c.personalized);
    }
}

}  // namespace
}  // namespace lh
