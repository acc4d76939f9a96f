/*
 * Drives a character through the things it can touch (enemy, explosive, exit door, coins,
 * checkpoints, hand pickup) and checks what follows. Each test places a trigger or block over the
 * character, lets physics steps begin the contact, then counts steps until a panel appears or a
 * flag changes. The results are read from the level controller, the GameManager singleton, the log
 * and the scene's panels. The later tests revive the character after several kinds of death and
 * check the kick given to a death prop.
 */
#include <gtest/gtest.h>

#include "flow/LevelRunStats.hpp"
#include "flow/characterchange.hpp"
#include "gameplay/player/PlayerWorld.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Text.hpp"

namespace lh::test {
namespace {

class PlayerContactsTest : public PlayerWorld {
protected:
    /// An enemy block overlapping the character's side: the contact begins at the next step.
    void TouchEnemy() {
        // Sizes are full widths, so the block spans 0.15 to 0.45 to the right of the character's
        // position and 0.35 to 0.65 above it. The position is read at the call, so a second call
        // follows a character that has moved.
        Vector3 p = playerObject->transform().Position();
        Box("Enemy", p + Vector3{0.3f, 0.5f, 0}, {0.3f, 0.3f}, "Enemy", "Enemy");
    }
    /// Objects of a scene description, built now.
    GameObject& Make(const json& object) {
        // The builder takes a list, so the one object is wrapped in an array. An empty error
        // string means success. The check is an EXPECT because gtest's ASSERT macros need a
        // function that returns void.
        std::string error = SceneLoader::Of(*engine).BuildObjects(json::array({object}), "fixture");
        EXPECT_EQ(error, "");
        // The object is found again by its name, so objects that live at the same time in one test
        // need different names, as with "Check 1" and "Check 2".
        return *engine->FindIncludingInactive(object["name"].get<std::string>());
    }
    // The Animator is built disabled, so finding it enabled later shows that the touch switched it
    // on.
    GameObject& Checkpoint(const char* name, Vector3 at) {
        GameObject& c = Make({{"name", name},
                               {"tag", "checkpoint"},
                               {"layer", "Trigger"},
                               {"position", {at.x, at.y, at.z}},
                               {"components",
                                {{{"type", "BoxCollider2D"},
                                  {"fields", {{"size", {0.5, 0.5}}, {"isTrigger", true}}}},
                                 {{"type", "CheckPoint"}},
                                 {{"type", "Animator"},
                                  {"enabled", false},
                                  {"fields", {{"controller", "anim/checkpoint.json"}}}}}}});
        return c;
    }
    float RotationZ() const { return playerObject->transform().LocalEulerAngles().z; }
};

// Each sequence's end, counted in physics steps from the step of the contact. A tween begun
// in a step may take its first update in that frame, so one step either way is allowed.
TEST_F(PlayerContactsTest, AnEnemyFailsTheLevelOneAndAHalfSecondsAfterTheContact) {
    // The capture has to exist before the contact, since the line is logged during the steps that
    // follow.
    LogCapture log;
    TouchEnemy();
    ASSERT_LE(StepsUntil([&] { return main->isover; }, 5), 5);
    EXPECT_TRUE(log.Contains("lvlfail"));
    EXPECT_EQ(State(), "hit");
    EXPECT_TRUE(playerObject->activeSelf());
    // Counting starts once isover is set. 1.5 s is 75 steps of 0.02 s, and the tolerance accepts
    // 74 to 76.
    int fail = StepsUntil([&] { return Active("Revive"); }, 200);
    EXPECT_NEAR(fail * kStep, 1.5f, kStep + 1e-4f);
    EXPECT_NEAR(RotationZ(), 90.0f, 0.01f);
    EXPECT_FALSE(playerObject->activeSelf());
}

TEST_F(PlayerContactsTest, AnEnemyMetAgainDuringTheDeathReportsOneFail) {
    TouchEnemy();
    ASSERT_LE(StepsUntil([&] { return main->isover; }, 5), 5);
    // The first block is removed so that the second one makes a contact of its own, 20 steps (0.4
    // s) into the 1.5 s death.
    engine->Destroy(*engine->Find("Enemy"));
    Steps(20);
    TouchEnemy();  // the falling character meets it again
    // 150 steps are 3 s, more than the 1.5 s a second fail sequence would need from the second
    // contact, so an extra fail would show in the count.
    Steps(150);
    EXPECT_TRUE(Active("Revive"));
    EXPECT_EQ(LevelRunStats::Of(*engine).fails, 1);
}

TEST_F(PlayerContactsTest, AnExplosiveFlingsTheKinematicCharacterAndFailsTwoSecondsLater) {
    // Copied before the explosive exists, because the end of the flight is measured from here: 20
    // units to the left and 15 down.
    const Vector3 blast = playerObject->transform().Position();  // standing still
    GameObject& tnt = TriggerAtPlayer("TNT", "TNT", {0.1f, 0, 0});
    ASSERT_LE(StepsUntil([&] { return main->isover; }, 5), 5);
    // Gravity does not move a kinematic body, so the end point below depends on the scripted
    // motion and can be checked closely.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(State(), "hit");
    auto* fx = engine->Find("Effects FX/Blast")->GetComponent<ParticleSystem>();
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(fx->transform().Position(), tnt.transform().Position());
    int fail = StepsUntil([&] { return Active("Revive"); }, 200);
    EXPECT_NEAR(fail * kStep, 2.0f, kStep + 1e-4f);
    Vector3 p = playerObject->transform().Position();
    EXPECT_NEAR(p.x, blast.x - 20, 0.05f);
    EXPECT_NEAR(p.y, blast.y - 15, 0.05f);
    EXPECT_NEAR(RotationZ(), 45.0f, 0.01f);
}

TEST_F(PlayerContactsTest, TheExitDoorWinsFourPointOneSecondsAfterTheTouch) {
    LogCapture log;
    // The tag is "Untagged", so it cannot tell the contact what this is; the object's name has to.
    TriggerAtPlayer("DoorComplete", "Untagged");
    ASSERT_LE(StepsUntil([&] { return main->isover; }, 5), 5);
    EXPECT_TRUE(log.Contains("lvlcomplete"));
    EXPECT_FALSE(Active("Pause"));
    EXPECT_EQ(State(), "idle");
    EXPECT_FALSE(Active("Finish"));
    int shown = StepsUntil([&] { return Active("Finish"); }, 20);
    EXPECT_NEAR(shown * kStep, 0.1f, kStep + 1e-4f);
    EXPECT_EQ(engine->Find("Finish")->transform().Position(),
              playerObject->transform().Position());
    EXPECT_EQ(State(), "won");
    // This count starts when Finish appears, so the two are added: about 5 steps and then about
    // 200 make 205, which is 4.1 s.
    int won = StepsUntil([&] { return Active("Win"); }, 300);
    EXPECT_NEAR((shown + won) * kStep, 4.1f, kStep + 1e-4f);
    EXPECT_FALSE(playerObject->activeSelf());
}

TEST_F(PlayerContactsTest, AfterTheLevelEndsOnlyAnEnemyStillCounts) {
    TriggerAtPlayer("DoorComplete", "Untagged");
    ASSERT_LE(StepsUntil([&] { return main->isover; }, 5), 5);
    GameObject& coin = TriggerAtPlayer("Coin", "Coin", {0, 0.3f, 0});
    Checkpoint("Check", playerObject->transform().Position() + Vector3{0, 0.7f, 0});
    // The contacts begin at the first step, so three steps are enough for the coin or the
    // checkpoint to react if either still could.
    Steps(3);
    EXPECT_EQ(main->coinsCounter, 0);
    EXPECT_FALSE(coin.IsDestroyPending());
    EXPECT_FALSE(GameManager::Instance().HasCheckpoint);

    // An enemy during the win sequence: the fail comes 1.5 s later, before the win would.
    // (The contact begins at the first step after the block appears.)
    TouchEnemy();
    // Counting starts before the contact here, hence the extra step: 76 steps are expected. With
    // the 3 steps above, that is about 1.6 s after the door, well short of the win at 4.1 s.
    int fail = StepsUntil([&] { return Active("Revive"); }, 200);
    EXPECT_NEAR(fail * kStep, 1.5f + kStep, kStep + 1e-4f);
    EXPECT_FALSE(Active("Win"));
}

TEST_F(PlayerContactsTest, TwoCoinsInOneStepAreBothCollectedOnce) {
    GameObject& a = TriggerAtPlayer("Coin A", "Coin", {-0.1f, 0, 0});
    GameObject& b = TriggerAtPlayer("Coin B", "Coin", {0.1f, 0.3f, 0});
    // Copies, because both coins are gone by the time the effect's position is compared.
    const Vector3 atA = a.transform().Position(), atB = b.transform().Position();
    Steps(1);
    // Each coin adds 10. A coin counted once per overlapping collider would push the total above
    // 20.
    EXPECT_EQ(main->coinsCounter, 20) << "each coin once, though several colliders of the "
                                         "character overlap it";
    Steps(1);
    EXPECT_EQ(engine->FindIncludingInactive("Coin A"), nullptr);
    EXPECT_EQ(engine->FindIncludingInactive("Coin B"), nullptr);
    EXPECT_EQ(engine->Find("Texts/Counter")->GetComponent<Text>()->text, "20");
    auto* fx = engine->Find("Effects FX/Coin")->GetComponent<ParticleSystem>();
    EXPECT_TRUE(fx->isPlaying());
    const Vector3 fxAt = fx->transform().Position();
    // Both coins share one effect, which stays where the last one collected put it. The test does
    // not fix which coin that is.
    EXPECT_TRUE(fxAt == atA || fxAt == atB);
}

TEST_F(PlayerContactsTest, EachCheckpointTouchStoresItsPositionAndStartsItsAnimation) {
    Vector3 p = playerObject->transform().Position();
    GameObject& first = Checkpoint("Check 1", p + Vector3{0, 0.7f, 0});
    Steps(1);
    GameManager& game = GameManager::Instance();
    EXPECT_TRUE(game.HasCheckpoint);
    EXPECT_EQ(game.CheckpointPos, first.transform().Position());
    EXPECT_TRUE(player->hascheckpoint);
    EXPECT_TRUE(first.GetComponent<Animator>()->Enabled());

    player->OnLeftdown(1);
    // The trigger boxes are 0.5 wide, so centres 0.8 apart leave a gap between them, and the two
    // positions differ enough to tell which one was stored.
    Steps(40);  // 0.8 units on
    player->OnUp();
    GameObject& second = Checkpoint("Check 2", playerObject->transform().Position() +
                                                   Vector3{0, 0.7f, 0});
    Steps(1);
    EXPECT_EQ(game.CheckpointPos, second.transform().Position());
}

TEST_F(PlayerContactsTest, AHandPickupOffersItsHandAndStopsTheCharacter) {
    LogCapture log;
    Vector3 p = playerObject->transform().Position();
    GameObject& pick = Make({{"name", "Hand 3"},
                              {"tag", "pick"},
                              {"layer", "Trigger"},
                              {"position", {p.x + 0.1, p.y + 0.7, 0}},
                              {"components",
                               {{{"type", "BoxCollider2D"},
                                 {"fields", {{"size", {0.5, 0.5}}, {"isTrigger", true}}}},
                                {{"type", "characterchange"}, {"fields", {{"index", 3}}}}}}});
    // The run and the held jump are set up first so that the checks below show the pickup ending
    // them; otherwise both flags would be false anyway.
    player->OnLeftdown(1);
    player->isButtonDown = true;  // a jump button held since the last jump, not yet polled
    Steps(1);
    EXPECT_TRUE(log.Contains("1424"));
    EXPECT_EQ(main->tempskin, 3);
    EXPECT_EQ(main->tempskinad.Get(), &pick);
    EXPECT_TRUE(Active("HandOffer"));
    // With its collider off, the pickup cannot be touched again while its offer is open.
    EXPECT_FALSE(pick.GetComponent<BoxCollider2D>()->Enabled());
    EXPECT_FALSE(player->ismove);
    EXPECT_EQ(State(), "idle");
    EXPECT_FALSE(player->isButtonDown);
    EXPECT_FALSE(main->isover) << "the level goes on";
    // 30 steps are 0.6 s, several rounds of the 0.1 s jump poll, so a jump button still taken as
    // held would have shown itself.
    Steps(30);
    EXPECT_NEAR(body->velocity().y, 0.0f, 0.2f) << "the held jump button no longer jumps";
    EXPECT_TRUE(player->ismove) << "the run button, still held, runs it on";
}

// Revival from each kind of death, with and without a checkpoint: placed, turned upright by a
// 0.25 s tween, then active, playing, on a dynamic body at rest, with the jump poll running.
TEST_F(PlayerContactsTest, RevivalPlacesTheCharacterUprightAndPlaying) {
    enum class Death { Fall, Enemy, Explosion };
    struct Case {
        Death death;
        bool checkpoint;
    };
    const Case cases[] = {{Death::Fall, false},     {Death::Enemy, false},
                          {Death::Explosion, false}, {Death::Enemy, true},
                          {Death::Explosion, true}};
    const Vector3 checkpoint{3, 0.02f, 0};
    int n = 0;
    for (const Case& c : cases) {
        // The trace number is the index into the table, 0 to 4, and names the failing case.
        SCOPED_TRACE(n++);
        GameManager& game = GameManager::Instance();
        // The GameManager is shared by all the cases, so both fields are set anew each time. The
        // position is set even when the flag is off, which shows that the flag alone decides where
        // the character revives.
        game.HasCheckpoint = c.checkpoint;
        game.CheckpointPos = checkpoint;
        playerObject->transform().SetPosition({0, 0.02f, 0});
        Steps(10);
        if (c.death == Death::Fall) {
            floor->SetEnabled(false);
            // The level fails below y -25, so starting at -24 leaves a fall of just over one unit.
            playerObject->transform().SetPosition({0, -24, 0});
        } else if (c.death == Death::Enemy) {
            TouchEnemy();
        } else {
            TriggerAtPlayer("TNT", "TNT");
        }
        // A run held into the death and released during it: the release is ignored then.
        player->ismove = true;
        player->OnUp();
        // 200 steps are 4 s, enough for the slowest death here, the explosion's 2 s.
        ASSERT_LE(StepsUntil([&] { return !playerObject->activeSelf(); }, 200), 200);
        // Clears whichever object this case made, so that it neither touches the revived character
        // nor is found by name in a later case.
        for (const char* name : {"Enemy", "TNT"})
            if (GameObject* o = engine->Find(name)) engine->Destroy(*o);
        floor->SetEnabled(true);
        engine->FindIncludingInactive("Revive")->SetActive(false);
        // Colliders join the world at the next step, so the floor needs this one before the
        // character comes back.
        Steps(1);

        player->OnRevive();
        const Vector3 expected = c.checkpoint ? checkpoint : PlayerController::kReviveStart;
        // Read before any step: OnRevive places the character at once, and the turn upright
        // follows.
        EXPECT_EQ(playerObject->transform().Position(), expected);
        // 0.25 s is 12.5 steps, so the tolerance accepts 12 or 13.
        int back = StepsUntil([&] { return playerObject->activeSelf(); }, 30);
        EXPECT_NEAR(back * kStep, 0.25f, kStep + 1e-4f);
        EXPECT_FALSE(main->isover);
        EXPECT_NEAR(RotationZ(), 0.0f, 0.01f);
        EXPECT_EQ(body->bodyType(), RigidbodyType2D::Dynamic);
        EXPECT_EQ(body->velocity(), Vector2(0, 0));
        EXPECT_NEAR(X(), expected.x, 1e-4f) << "the body took the revival point";
        EXPECT_FALSE(player->ismove) << "the revived character waits for a new run press";

        // It plays: it lands and the second-form poll jumps it.
        ASSERT_LE(StepsUntil([&] { return player->isGrounded; }, 200), 200);
        player->on2jumpdown();
        // The poll comes every 0.1 s, which is 5 steps; the limit of 6 leaves one to spare.
        EXPECT_LE(StepsUntil([&] { return body->velocity().y > 1; }, 10), 6);
        player->on2jumpup();
        // Waits for the landing so that the next case does not start in the middle of a jump.
        StepsUntil([&] { return player->isGrounded && body->velocity().y <= 0; }, 300);
    }
}

TEST_F(PlayerContactsTest, ADeathStatePropIsKickedAlongItsOwnUpAsItStarts) {
    GameObject& prop = Make({{"name", "Prop"},
                             {"position", {20, 5, 0}},
                             {"rotation", {0, 0, 90}},
                             {"components",
                              {{{"type", "Rigidbody2D"}, {"fields", {{"mass", 2}}}},
                               {{"type", "CircleCollider2D"}},
                               {{"type", "PlayerDeathState"}, {"fields", {{"jumpForce", 6}}}}}}});
    auto* kicked = prop.GetComponent<Rigidbody2D>();
    // Gravity pulls along y, so the x speed after this tick comes from the kick alone. A kick
    // along the world's up would leave x at 0.
    engine->Tick(kStep);
    // Up of a body turned 90 degrees is world -x; an impulse of 6 on 2 kg is 3 units/s.
    EXPECT_NEAR(kicked->velocity().x, -3.0f, 1e-3f);
}

}  // namespace
}  // namespace lh::test
