/*
 * Checks how long the state held by GameManager lives: it starts zeroed, outlasts a scene reload
 * and starts over with a new engine. Instance() takes no engine argument, so the tests construct
 * their Engine before the first call.
 */
#include <gtest/gtest.h>

#include "gameplay/GameManager.hpp"
#include "platform/core/Engine.hpp"

namespace lh {
namespace {

TEST(GameManager, FirstReadCreatesOneZeroedInstance) {
    Engine engine;
    GameManager& a = GameManager::Instance();
    EXPECT_EQ(&a, &GameManager::Instance());
    EXPECT_FALSE(a.ForPause);
    EXPECT_EQ(a.loading, 0);
    EXPECT_EQ(a.LevelSelected, 0);
    EXPECT_EQ(a.HandSelected, 0);
    EXPECT_EQ(a.CheckpointPos, Vector3::Zero());
    EXPECT_FALSE(a.HasCheckpoint);
}

TEST(GameManager, SurvivesSceneLoadsAndKeepsCheckpointAfterClearing) {
    Engine engine;
    engine.SetBuildList({{"Level", [](Engine& e) {
                              e.CreateObject("Player");
                              return std::string();
                          }}});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    GameManager& gm = GameManager::Instance();
    gm.CheckpointPos = {4.5f, 1, 0};
    gm.HasCheckpoint = true;
    gm.LevelSelected = 2;
    ASSERT_TRUE(engine.LoadScene(0));
    engine.Tick(1.0f / 60);  // the reload happens at the end of the frame
    EXPECT_EQ(&gm, &GameManager::Instance());
    EXPECT_TRUE(gm.HasCheckpoint);
    EXPECT_EQ(gm.LevelSelected, 2);
    // Clearing the flag leaves the old position in place, so CheckpointPos alone does not tell
    // whether a checkpoint is set.
    gm.HasCheckpoint = false;
    EXPECT_EQ(gm.CheckpointPos, (Vector3{4.5f, 1, 0}));
}

TEST(GameManager, EachEngineStartsFresh) {
    {
        // The inner scope destroys this engine before the second one is built; the 7 must not
        // carry over.
        Engine first;
        GameManager::Instance().HandSelected = 7;
    }
    Engine second;
    EXPECT_EQ(GameManager::Instance().HandSelected, 0);
}

}  // namespace
}  // namespace lh
