// The revive countdown: one number a second from 5, the decline button at 3, the fail panel
// after 0; a revive halts it, and the panel can open again.

#include <gtest/gtest.h>

#include "flow/level/LevelFixture.hpp"

namespace lh {
namespace {

using test::LevelFixture;
using test::LevelWorld;

struct TimerWorld {
    TimerWorld() { world.Frame(); }
    LevelWorld world;
    LevelFixture level{world};
};

TEST(timer, CountsDownFromFiveThenTurnsIntoTheFailPanel) {
    TimerWorld w;
    w.level.main->OnLevelFail();
    struct Second {
        const char* text;
        bool declineShown;
    };
    const Second seconds[] = {{"5", false}, {"4", false}, {"3", true},
                              {"2", true},  {"1", true},  {"0", true}};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(w.level.countdownText->text, seconds[s].text);
        EXPECT_EQ(w.level.nothanks->activeSelf(), seconds[s].declineShown);
        EXPECT_TRUE(w.level.revivepannel->activeSelf());
        EXPECT_FALSE(w.level.failpannel->activeSelf());
        w.world.Run(1.0f);
    }
    EXPECT_FALSE(w.level.revivepannel->activeSelf());
    EXPECT_TRUE(w.level.failpannel->activeSelf());
    EXPECT_TRUE(w.level.sounds->effectSource->isPlaying());  // "loose"
    EXPECT_EQ(w.level.countdown->count, -1);
    w.world.Run(3.0f);  // nothing further is scheduled
    EXPECT_EQ(w.level.countdown->count, -1);
}

TEST(timer, AReviveHaltsTheCountdownAndTheNextFailStartsAgainFromFive) {
    TimerWorld w;
    w.level.main->OnLevelFail();
    w.world.Run(2.5f);
    EXPECT_EQ(w.level.countdownText->text, "3");
    w.level.countdown->revive();
    w.level.revivepannel->SetActive(false);
    w.world.Run(6.0f);
    EXPECT_FALSE(w.level.failpannel->activeSelf());
    EXPECT_EQ(w.level.countdown->count, 5);

    // The text keeps its last number until the first tick; the decline button stays shown.
    w.level.revivepannel->SetActive(true);
    EXPECT_EQ(w.level.countdownText->text, "3");
    EXPECT_TRUE(w.level.nothanks->activeSelf());
    w.world.Run(1.0f);
    EXPECT_EQ(w.level.countdownText->text, "4");
}

TEST(timer, APanelReopenedBeforeTheOldTickRunsKeepsOneTickASecond) {
    TimerWorld w;
    w.level.revivepannel->SetActive(true);
    w.world.Run(0.5f);
    w.level.countdown->revive();
    w.level.revivepannel->SetActive(false);
    w.level.revivepannel->SetActive(true);
    w.world.Run(1.0f);
    EXPECT_EQ(w.level.countdown->count, 4);
    w.world.Run(1.0f);
    EXPECT_EQ(w.level.countdown->count, 3);
}

}  // namespace
}  // namespace lh
