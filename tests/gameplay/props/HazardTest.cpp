// Shaking tiles, hidden tiles and checkpoints on small levels stepped in exact frames.

#include "PropsFixture.hpp"
#include "gameplay/CheckPoint.hpp"
#include "gameplay/tilemanager.hpp"
#include "gameplay/tileshaker.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Collision2D.hpp"

namespace lh::test {
namespace {

class ShakingTileTest : public PropsTest {
protected:
    ShakingTileTest()
        : tile(Make("Tile", {0, 0, 0}, kGround)),
          collider(Box(tile, {1, 0.5f})),
          shaker(tile.AddComponent<tileshaker>()) {}

    /// Drops the character onto the tile and runs until the tile felt it; returns that time.
    float Land() {
        body = &PlayerBody({0, 0.6f, 0});
        for (int i = 0; i < 100 && !shaker.isfall; ++i) engine.Tick(kFrame);
        EXPECT_TRUE(shaker.isfall);
        return Now();
    }
    /// A contact as the engine reports it, from the character's collider.
    void Touch() {
        Collision2D c;
        c.collider = body->GetComponent<Collider2D>();
        c.gameObject = &body->gameObject();
        shaker.OnCollisionEnter2D(c);
    }
    float X() const { return tile.transform().Position().x; }
    float Y() const { return tile.transform().Position().y; }

    GameObject& tile;
    BoxCollider2D& collider;
    tileshaker& shaker;
    Rigidbody2D* body = nullptr;
};

TEST_F(ShakingTileTest, FullCycleWigglesFallsStaysAwayAndIsSolidAgainAfterFourPointThreeSeconds) {
    LogCapture log;
    float t0 = Land();
    EXPECT_TRUE(log.Contains("2222"));
    EXPECT_EQ(shaker.shakecount, 1);

    Run(0.14f);  // near the end of the first half-wiggle
    EXPECT_NEAR(X(), 0.2f, 0.02f);
    Run(0.31f);  // in the second wiggle, still solid
    EXPECT_EQ(shaker.shakecount, 2);
    EXPECT_TRUE(collider.Enabled());
    EXPECT_NEAR(Y(), 0.0f, 1e-5f);

    Run(0.25f);  // 0.7 s: past both wiggles, falling and open
    EXPECT_EQ(shaker.shakecount, 3);
    EXPECT_FALSE(collider.Enabled());
    EXPECT_NEAR(X(), 0.0f, 1e-4f);  // each wiggle came back to where it started
    EXPECT_LT(Y(), 0.0f);

    Run(0.5f);  // 1.2 s: fallen 10 and waiting; back() reset the count
    EXPECT_NEAR(Y(), -10.0f, 1e-4f);
    EXPECT_EQ(shaker.shakecount, 0);
    Run(2.4f);  // 3.6 s: still away
    EXPECT_NEAR(Y(), -10.0f, 1e-4f);
    EXPECT_FALSE(collider.Enabled());

    Run(0.6f);  // 4.2 s: rising, not yet solid
    EXPECT_GT(Y(), -10.0f);
    EXPECT_FALSE(collider.Enabled());
    EXPECT_TRUE(shaker.isfall);
    while (shaker.isfall && Now() < t0 + 5) engine.Tick(kFrame);
    // Solid again at 4.3 s; each link of the chain may start one frame late.
    EXPECT_NEAR(Now() - t0, 4.3f, 0.08f);
    EXPECT_TRUE(collider.Enabled());
    EXPECT_NEAR(Y(), 0.0f, 1e-4f);
}

TEST_F(ShakingTileTest, ContactsDuringTheCycleAreIgnoredAndTheNextOneStartsAfresh) {
    float t0 = Land();
    Run(0.2f);
    Touch();  // mid-wiggle
    EXPECT_EQ(shaker.shakecount, 1);
    Run(1.0f);
    Touch();  // away
    EXPECT_EQ(shaker.shakecount, 0);
    while (shaker.isfall && Now() < t0 + 5) engine.Tick(kFrame);
    EXPECT_NEAR(Now() - t0, 4.3f, 0.08f);  // the ignored contacts did not stretch the cycle

    Touch();
    EXPECT_TRUE(shaker.isfall);
    EXPECT_EQ(shaker.shakecount, 1);
}

TEST_F(ShakingTileTest, SomethingNotTaggedPlayerNeverShakesIt) {
    GameObject& crate = Make("Crate", {0, 0.6f, 0});
    Box(crate, {0.5f, 0.5f});
    crate.AddComponent<Rigidbody2D>();
    Run(1.0f);
    EXPECT_NEAR(crate.transform().Position().y, 0.5f, 0.02f);  // resting on the tile
    EXPECT_FALSE(shaker.isfall);
    EXPECT_EQ(shaker.shakecount, 0);
}

TEST_F(ShakingTileTest, TheCharacterFallsThroughOnceTheTileOpens) {
    Land();
    Run(0.5f);
    EXPECT_NEAR(body->transform().Position().y, 0.5f, 0.02f);  // held while it wiggles
    Run(1.0f);
    EXPECT_LT(body->transform().Position().y, -2.0f);
}

class HiddenTilesTest : public PropsTest {
protected:
    HiddenTilesTest() : group(Make("Group", {0, 0, 0}, kTrigger)) {
        Box(group, {1, 1}, true);
        manager = &group.AddComponent<tilemanager>();
    }
    GameObject& AddTile(const std::string& name, float x) {
        GameObject& t = Make(name, {x, -1, 0}, kGround);
        t.SetActive(false);
        manager->tiles.emplace_back(&t);
        return t;
    }
    /// A body overlapping the group's trigger from the next physics step on.
    void Visit(const std::string& tag) {
        GameObject& o = Make("Visitor", {0, 0, 0}, kPlayer);
        o.SetTag(tag);
        Box(o, {0.5f, 0.5f});
        o.AddComponent<Rigidbody2D>().SetGravityScale(0);
    }

    GameObject& group;
    tilemanager* manager = nullptr;
};

TEST_F(HiddenTilesTest, TilesAppearInOrderOneEveryTenthOfASecondOnce) {
    GameObject& a = AddTile("A", 0);
    GameObject& b = AddTile("B", 1);
    GameObject& c = AddTile("C", 2);
    Visit("Player");
    for (int i = 0; i < 10 && !manager->isshow; ++i) engine.Tick(kFrame);
    ASSERT_TRUE(manager->isshow);
    EXPECT_TRUE(a.activeSelf());  // the first at once
    EXPECT_FALSE(b.activeSelf());
    EXPECT_EQ(manager->count, 1);

    Run(0.1f);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(c.activeSelf());
    Run(0.1f);
    EXPECT_TRUE(c.activeSelf());
    EXPECT_EQ(manager->count, 3);

    // Done for this level load: hiding them and passing again shows nothing.
    a.SetActive(false);
    Visit("Player");
    Run(0.5f);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_EQ(manager->count, 3);
}

TEST_F(HiddenTilesTest, OnlyThePlayerStartsTheReveal) {
    GameObject& a = AddTile("A", 0);
    Visit("Enemy");
    Run(0.5f);
    EXPECT_FALSE(manager->isshow);
    EXPECT_FALSE(a.activeSelf());
}

TEST_F(HiddenTilesTest, AnEmptyListOnlyMarksItselfShown) {
    Visit("Player");
    Run(0.3f);
    EXPECT_TRUE(manager->isshow);
    EXPECT_EQ(manager->count, 0);
}

TEST_F(HiddenTilesTest, AMissingTileIsReportedAndTheRestStillAppear) {
    AddTile("A", 0);
    GameObject& gone = AddTile("Gone", 1);
    GameObject& c = AddTile("C", 2);
    engine.Destroy(gone);
    engine.Tick(kFrame);
    LogCapture log;
    Visit("Player");
    Run(0.4f);
    EXPECT_TRUE(c.activeSelf());
    EXPECT_EQ(manager->count, 3);
    EXPECT_TRUE(log.Contains("tiles[1] is missing"));
}

TEST_F(PropsTest, CheckpointStoresItsWorldPositionAtEachTouch) {
    GameObject& level = Make("Level", {10, 2, 0});
    GameObject& first = Make("First", {1, 1, 0}, kTrigger, &level);
    GameObject& second = Make("Second", {5, 0, 0}, kTrigger, &level);
    auto& a = first.AddComponent<CheckPoint>();
    auto& b = second.AddComponent<CheckPoint>();
    GameManager& game = GameManager::Instance();

    a.setPos();
    EXPECT_TRUE(game.HasCheckpoint);
    EXPECT_EQ(game.CheckpointPos, (Vector3{11, 3, 0}));
    b.setPos();
    EXPECT_EQ(game.CheckpointPos, (Vector3{15, 2, 0}));
    first.transform().SetLocalPosition({2, 1, 0});
    a.setPos();  // touched again: stored again, where it is now
    EXPECT_EQ(game.CheckpointPos, (Vector3{12, 3, 0}));
}

}  // namespace
}  // namespace lh::test
