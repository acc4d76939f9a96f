// Contact-begin events: who receives them, when, and which contacts never happen.

#include <algorithm>

#include "PhysicsFixture.hpp"
#include "platform/core/Log.hpp"
#include "platform/tween/Tween.hpp"

namespace lh::test {
namespace {

using Hits = std::vector<std::string>;

// The player has no collider of its own, so whatever it hears must come up from the child sensor
// through the Rigidbody2D it owns. Both colliders are triggers, and the pair still has to report.
TEST_F(PhysicsTest, ChildTriggerReachesItsObjectAndItsBodysObjectAndTheOtherSide) {
    GameObject& player = Make("Player", {0, 0, 0}, nullptr, kPlayer);
    auto& playerLog = player.AddComponent<ContactLog>();
    // A second log of the same type on the same object, differing from the first only in being
    // disabled, so an empty list here can be put down to that switch.
    auto& disabled = player.AddComponent<ContactLog>();
    disabled.SetEnabled(false);
    auto& rb = player.AddComponent<Rigidbody2D>();
    rb.SetGravityScale(0);
    GameObject& sensor = Make("Sensor", {0, 1, 0}, &player, kPlayer);
    sensor.AddComponent<BoxCollider2D>().SetIsTrigger(true);
    auto& sensorLog = sensor.AddComponent<ContactLog>();
    GameObject& coin = Make("Coin", {3, 1, 0}, nullptr, kCoin);
    coin.AddComponent<CircleCollider2D>().SetIsTrigger(true);
    auto& coinLog = coin.AddComponent<ContactLog>();

    rb.SetVelocity({5, 0});
    Steps(50);  // x from 0 to 5: through the coin, one contact while they overlap

    EXPECT_EQ(sensorLog.hits, Hits{"trigger:Coin"});
    EXPECT_EQ(playerLog.hits, Hits{"trigger:Coin"});
    // The coin is told of the object that holds the collider, Sensor, and not of the body's
    // object, Player.
    EXPECT_EQ(coinLog.hits, Hits{"trigger:Sensor"});
    EXPECT_TRUE(disabled.hits.empty());  // only live behaviours hear of contacts
}

// Handles triggers only: solid contacts pass it by.
class TriggerOnlyLog : public Behaviour {
public:
    // Stores the bare name without the "trigger:" prefix ContactLog adds, so the expected list
    // below reads "Sensor".
    void OnTriggerEnter2D(Collider2D& other) override { hits.push_back(other.gameObject().name()); }
    std::vector<std::string> hits;
};
// Handles contacts through its base class's handlers.
class InheritedLog : public ContactLog {};

TEST_F(PhysicsTest, ContactsReachInheritedHandlersAndBehavioursAttachedWithoutAType) {
    // The mask is cut down to the two contact bits before comparing, so other hooks a behaviour
    // may have cannot affect the result.
    EXPECT_EQ(GameObject::HookMaskOf<TriggerOnlyLog>() &
                  (Behaviour::kHookTrigger | Behaviour::kHookCollision),
              Behaviour::kHookTrigger);
    BoxCollider2D& ground = StaticBox("Ground", {0, 0, 0}, {4, 1});
    GameObject& g = ground.gameObject();
    auto& inherited = g.AddComponent<InheritedLog>();
    // The object is built as a ContactLog and handed over by pointer. Attach returns a more
    // general reference, and the cast back is valid because the exact type is known here.
    auto& attached = static_cast<ContactLog&>(g.Attach(std::make_unique<ContactLog>()));
    auto& triggerOnly = g.AddComponent<TriggerOnlyLog>();
    Rigidbody2D& ball = Ball("Ball", {0, 2.75f, 0});
    // The sensor is a child at local zero, so it falls with the ball. One fall thus gives the
    // ground two contacts, a solid one with Ball and a trigger one with Sensor.
    GameObject& sensor = Make("Sensor", {0, 0, 0}, &ball.gameObject());
    sensor.AddComponent<CircleCollider2D>().SetIsTrigger(true);
    Steps(60);

    // Sorted because the test does not fix which of the two contacts begins first. The copy leaves
    // inherited.hits in arrival order for the next check, which requires both logs to have heard
    // the same sequence.
    Hits both = inherited.hits;
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (Hits{"collision:Ball", "trigger:Sensor"}));
    EXPECT_EQ(attached.hits, inherited.hits);
    EXPECT_EQ(triggerOnly.hits, Hits{"Sensor"});
}

TEST_F(PhysicsTest, SolidContactTellsEachSideTheOtherAndItsOwn) {
    BoxCollider2D& ground = StaticBox("Ground", {0, 0, 0}, {4, 1});
    auto& groundLog = ground.gameObject().AddComponent<ContactLog>();
    Rigidbody2D& ball = Ball("Ball", {0, 2.75f, 0});
    auto& ballLog = ball.gameObject().AddComponent<ContactLog>();
    auto* ballCollider = ball.GetComponent<CircleCollider2D>();
    Steps(60);

    // These two must be ASSERT: without a collision, last keeps its null pointers and zero values,
    // and the field checks below would report noise instead of the real failure.
    ASSERT_EQ(ballLog.hits, Hits{"collision:Ground"});
    ASSERT_EQ(groundLog.hits, Hits{"collision:Ball"});
    const ContactLog::Seen& b = ballLog.last;
    EXPECT_EQ(b.collider, &ground);
    EXPECT_EQ(b.gameObject, &ground.gameObject());
    // The ground has a collider but no Rigidbody2D, so the ball is given a null body for the other
    // side. The reverse view below does name the ball's body.
    EXPECT_EQ(b.rigidbody, nullptr);
    EXPECT_EQ(b.otherCollider, ballCollider);
    EXPECT_EQ(b.contactCount, 1);
    EXPECT_NEAR(b.normal.x, 0, 1e-4f);
    // The normal points from the other collider toward the receiver's own, so the two sides see
    // opposite signs: 1 for the ball, -1 for the ground.
    EXPECT_NEAR(b.normal.y, 1, 1e-4f);  // from the ground toward the ball
    // A 2 m fall: sqrt(2·9.81·2) = 6.26 m/s, give or take a step of the discrete fall.
    EXPECT_NEAR(b.relativeVelocity.y, 6.26f, 0.3f);
    const ContactLog::Seen& g = groundLog.last;
    EXPECT_EQ(g.collider, ballCollider);
    EXPECT_EQ(g.rigidbody, &ball);
    EXPECT_EQ(g.otherCollider, &ground);
    EXPECT_NEAR(g.normal.y, -1, 1e-4f);
    EXPECT_NEAR(g.relativeVelocity.y, -6.26f, 0.3f);
}

struct MoverCase {
    RigidbodyType2D type;
    // What the mover should log, in order of arrival. An empty list also means that the marker
    // must hear nothing.
    Hits moverHits;
};

class NonDynamicPairs : public PhysicsTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(NonDynamicPairs, KinematicBodiesMeetNoStaticTriggerOrBlock) {
    GameObject& mover = Make("Mover", {0, 0, 0});
    mover.AddComponent<BoxCollider2D>();
    auto& moverLog = mover.AddComponent<ContactLog>();
    auto& rb = mover.AddComponent<Rigidbody2D>();
    rb.SetBodyType(GetParam().type);
    rb.SetGravityScale(0);
    GameObject& marker = Make("Marker", {2, 0, 0});
    marker.AddComponent<BoxCollider2D>().SetIsTrigger(true);
    auto& markerLog = marker.AddComponent<ContactLog>();
    StaticBox("Block", {5, 0, 0}, {1, 1});

    rb.SetVelocity({4, 0});
    Steps(75);  // 6 m: through the marker; a dynamic mover stops at the block

    // For the dynamic mover the order follows the path: the marker at x = 2 comes before the
    // block, whose near face is at x = 4.5. The kinematic one covers the same line and logs
    // nothing.
    EXPECT_EQ(moverLog.hits, GetParam().moverHits);
    EXPECT_EQ(markerLog.hits.size(), GetParam().moverHits.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, NonDynamicPairs,
                         ::testing::Values(MoverCase{RigidbodyType2D::Kinematic, {}},
                                           MoverCase{RigidbodyType2D::Dynamic,
                                                     {"trigger:Marker", "collision:Block"}}));

TEST_F(PhysicsTest, KinematicBodyMeetsAndPushesADynamicOne) {
    GameObject& pusher = Make("Pusher", {0, 0, 0});
    pusher.AddComponent<BoxCollider2D>();
    auto& pusherLog = pusher.AddComponent<ContactLog>();
    auto& rb = pusher.AddComponent<Rigidbody2D>();
    rb.SetIsKinematic(true);
    rb.SetVelocity({2, 0});
    Rigidbody2D& ball = Ball("Ball", {2, 0, 0});
    // Without gravity the ball stays at y = 0, in the pusher's path.
    ball.SetGravityScale(0);
    Steps(50);
    EXPECT_EQ(pusherLog.hits, Hits{"collision:Ball"});
    // The pusher's centre travels 2 m/s for 1 s, to x = 2, where the ball's centre began. The ball
    // must have been driven ahead by more than 0.5.
    EXPECT_GT(ball.position().x, 2.5f);
}

// Two ways a collider leaves the simulation: its own switch and its object's.
struct Removal {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(Collider2D&, bool on);
};

class RemovedCollider : public PhysicsTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovedCollider, NeitherCollidesNorTriggersNorIsFoundUntilRestored) {
    const Removal removal = GetParam();
    BoxCollider2D& ground = StaticBox("Ground", {0, 0, 0}, {4, 1});
    auto& groundLog = ground.gameObject().AddComponent<ContactLog>();
    BoxCollider2D& zone = StaticBox("Zone", {0, 2, 0}, {4, 0.5f});
    zone.SetIsTrigger(true);
    auto& zoneLog = zone.gameObject().AddComponent<ContactLog>();
    removal.set(ground, false);
    removal.set(zone, false);
    // Queried before any step has run, so removal has to take effect at once. Restoring is checked
    // the same way further down.
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 2}, 0.1f), nullptr);

    Rigidbody2D& first = Ball("First", {0, 3, 0});
    auto& firstLog = first.gameObject().AddComponent<ContactLog>();
    Steps(60);
    EXPECT_LT(first.position().y, -1.0f);  // fell through both
    EXPECT_TRUE(firstLog.hits.empty());
    EXPECT_TRUE(groundLog.hits.empty());
    EXPECT_TRUE(zoneLog.hits.empty());

    removal.set(ground, true);
    removal.set(zone, true);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), &ground);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 2}, 0.1f), &zone);
    // By now the first ball has fallen about 7 m, to around y = -4, so it is out of the second
    // one's way.
    Rigidbody2D& second = Ball("Second", {0, 3, 0});
    auto& secondLog = second.gameObject().AddComponent<ContactLog>();
    Steps(60);
    // The zone spans y 1.75 to 2.25 and the ground's top is at 0.5, so the trigger comes first.
    // The ball then rests at 0.5 + its radius 0.25 = 0.75.
    EXPECT_EQ(secondLog.hits, (Hits{"trigger:Zone", "collision:Ground"}));
    EXPECT_NEAR(second.position().y, 0.75f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RemovedCollider,
    ::testing::Values(Removal{"Enabled", [](Collider2D& c, bool on) { c.SetEnabled(on); }},
                      Removal{"Active",
                              [](Collider2D& c, bool on) { c.gameObject().SetActive(on); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughOthersStillMeet) {
    StaticBox("Ground", {0, 0, 0}, {4, 1}, kGround);
    BoxCollider2D& coin = StaticBox("Coin", {0, -1, 0}, {1, 0.2f}, kCoin);
    coin.SetIsTrigger(true);
    StaticBox("Floor", {0, -5, 0}, {4, 1}, kGround);
    Rigidbody2D& ball = Ball("Ball", {0, 3, 0}, 0.25f, kPlayer);
    auto& log = ball.gameObject().AddComponent<ContactLog>();

    Physics2D::IgnoreLayerCollision(kPlayer, kGround);
    // Asked with the layers swapped, since an ignored pair has no order.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(kGround, kPlayer));
    Steps(50);  // 1 s: 4.9 m down, through the ground and the coin
    // The ball is near y = -2 here, below the ground and the coin but above the floor's top at
    // -4.5. Restoring the pair while it was still inside the ground could add a Ground contact to
    // the log.
    Physics2D::IgnoreLayerCollision(kPlayer, kGround, false);
    Steps(50);

    EXPECT_EQ(log.hits, (Hits{"trigger:Coin", "collision:Floor"}));
    EXPECT_NEAR(ball.position().y, -4.25f, 0.02f);

    // The capture must exist before the bad call to see its message. 32 is the first index past
    // the valid range.
    LogCapture errors;
    Physics2D::IgnoreLayerCollision(kPlayer, 32);
    EXPECT_TRUE(errors.Contains("layer 32 is outside 0..31"));
}

TEST_F(PhysicsTest, AColliderPutOnAnIgnoredLayerLetsThroughWhatItHeld) {
    BoxCollider2D& ground = StaticBox("Ground", {0, 0, 0}, {4, 1}, kGround);
    StaticBox("Floor", {0, -5, 0}, {4, 1}, kGround);
    Rigidbody2D& ball = Ball("Ball", {0, 1, 0}, 0.25f, kPlayer);
    // Set while the ground is still on its first layer, so the ball can land. The later layer
    // change alone must then end a contact that is already touching.
    Physics2D::IgnoreLayerCollision(kPlayer, kWall);
    Steps(50);
    EXPECT_NEAR(ball.position().y, 0.75f, 0.02f);  // resting on the ground

    ground.gameObject().SetLayer(kWall);
    Steps(60);
    EXPECT_NEAR(ball.position().y, -4.25f, 0.02f);  // through it, onto the floor
}

TEST_F(PhysicsTest, EventsComeAfterTheStepWithTransformsMovedAndTheWorldOpenToChanges) {
    BoxCollider2D& ground = StaticBox("Ground", {0, 0, 0}, {4, 1});
    Rigidbody2D& ball = Ball("Ball", {0, 2, 0});
    auto& log = ball.gameObject().AddComponent<ContactLog>();
    bool spawnedSimulated = false;
    // The handler runs inside Steps, so the locals it captures by reference are still alive. Box2D
    // locks its world during a step and does not allow bodies to be created then, so the changes
    // made here work only if the event is delivered afterwards.
    log.onCollision = [&](const Collision2D&) {
        // Exact equality is intended: if the event came before the transform was updated, the
        // transform would still hold the previous step's height.
        EXPECT_EQ(ball.transform().Position().y, ball.position().y);
        GameObject& spawned = Make("Spawned", {10, 10, 0});
        spawned.AddComponent<CircleCollider2D>();
        spawnedSimulated = spawned.AddComponent<Rigidbody2D>().IsSimulated();
        ground.SetEnabled(false);
    };
    Steps(50);
    EXPECT_EQ(log.hits, Hits{"collision:Ground"});
    EXPECT_TRUE(spawnedSimulated);
    // The ball lands about halfway through the 50 steps, which leaves roughly half a second to
    // fall from 0.75 to below zero.
    EXPECT_LT(ball.position().y, 0.0f);  // the ground the handler removed no longer holds it
}

TEST_F(PhysicsTest, MovingOrRescalingTouchingCollidersBeginsNoNewContact) {
    BoxCollider2D& ground = StaticBox("Ground", {0, 0, 0}, {4, 1});
    Rigidbody2D& ball = Ball("Ball", {0, 1.5f, 0});
    auto& log = ball.gameObject().AddComponent<ContactLog>();
    Steps(60);
    // Fixes the starting point: one contact has begun, and the same list is expected after the
    // move and both rescales.
    ASSERT_EQ(log.hits, Hits{"collision:Ground"});
    const int bodies = world.BodyCount();

    tween::MoveX(ground.transform(), 0.2f, 0.3f);  // a shaking tile: it gets a body of its own
    Steps(30);
    EXPECT_EQ(world.BodyCount(), bodies + 1);
    tween::ScaleY(ground.transform(), 1.5f, 0.3f);  // a squashed tile: top from 0.5 to 0.75
    Steps(30);
    ball.transform().SetLocalScale({2, 2, 1});  // the ball itself grows: radius 0.5
    Steps(30);

    EXPECT_EQ(log.hits, Hits{"collision:Ground"});
    EXPECT_NEAR(ball.position().y, 0.75f + 0.5f, 0.02f);

    // A capsule (three fixtures) sliding along a chain (many segments) begins one contact.
    GameObject& floor = Make("Chain", {0, -10, 0});
    std::vector<Vector2> points;
    // 21 points make 20 segments. Running from right to left puts the upper side on the right of
    // the direction of travel, the side on which a one-sided Box2D chain collides.
    for (int i = 10; i >= -10; --i) points.push_back({static_cast<float>(i), 0});
    floor.AddComponent<ChainCollider2D>().SetPoints(points);
    // The capsule is 1 high, so its underside starts at -9.8 and drops 0.2 onto the chain. The
    // first 20 steps let it land before it is sent sliding.
    GameObject& slider = Make("Slider", {-8, -9.3f, 0});
    auto& capsule = slider.AddComponent<CapsuleCollider2D>();
    capsule.SetDirection(CapsuleDirection2D::Horizontal);
    capsule.SetSize({2, 1});
    // Friction would slow the slide and keep the capsule from covering the intended distance.
    capsule.SetSharedMaterial({0, 0});
    auto& sliderLog = slider.AddComponent<ContactLog>();
    auto& rb = slider.AddComponent<Rigidbody2D>();
    rb.SetFreezeRotation(true);
    Steps(20);
    rb.SetVelocity({8, 0});
    Steps(100);  // 16 m along the chain's 20 segments
    EXPECT_EQ(sliderLog.hits, Hits{"collision:Chain"});
    // Starting at -8, an unhindered slide ends near x = 8, with the capsule's front at 9 and still
    // on the chain. Passing 6 shows it was not caught on a joint between segments.
    EXPECT_GT(rb.position().x, 6.0f);
}

}  // namespace
}  // namespace lh::test
