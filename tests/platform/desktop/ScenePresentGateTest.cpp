// The window keeps its last picture across a scene change until the new scene is whole.

#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/ScenePresentGate.hpp"

namespace lh::desktop {
namespace {

struct Drawn {
    double at;   // seconds
    int missed;  // images drawn without a texture
    bool shown;
};

void Expect(ScenePresentGate& gate, const std::vector<Drawn>& frames) {
    for (const Drawn& f : frames) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(gate.ShouldPresent(f.at, f.missed), f.shown);
    }
}

TEST(ScenePresentGate, TheFirstPictureWaitsForItsTexturesThenEveryFrameShows) {
    ScenePresentGate gate(0);
    Expect(gate, {{0.016, 5, false}, {0.033, 2, false}, {0.05, 0, true}, {0.066, 3, true}});
}

TEST(ScenePresentGate, TheFrameDrawnBeforeANewSceneStartedIsNeverShown) {
    ScenePresentGate gate(0);
    Expect(gate, {{0.016, 0, true}});
    gate.SceneChanged(1.0);
    // Drawn right after the load: the scene's behaviours have not run, even with every texture.
    Expect(gate, {{1.0, 0, false}, {1.016, 4, false}, {1.033, 0, true}, {1.05, 1, true}});
}

TEST(ScenePresentGate, AnImageThatNeverRasterisesHoldsThePictureHalfASecondAtMost) {
    ScenePresentGate gate(0);
    Expect(gate, {{0.02, 0, true}});
    gate.SceneChanged(2.0);
    Expect(gate, {{2.0, 1, false},
                  {2.0 + ScenePresentGate::kMaxHoldSeconds - 0.01, 1, false},
                  {2.0 + ScenePresentGate::kMaxHoldSeconds, 1, true},
                  {2.6, 1, true}});
    EXPECT_FALSE(gate.holding());
}

TEST(ScenePresentGate, ASecondChangeWhileHoldingStartsTheWaitAgain) {
    ScenePresentGate gate(0);
    Expect(gate, {{0.02, 0, true}});
    gate.SceneChanged(1.0);
    Expect(gate, {{1.0, 0, false}, {1.4, 2, false}});
    gate.SceneChanged(1.45);
    Expect(gate, {{1.45, 0, false}, {1.6, 2, false}, {1.95, 2, true}});
}

}  // namespace
}  // namespace lh::desktop
