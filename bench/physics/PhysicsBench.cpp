// One physics step of a level: 600 tiles (merged into runs), 20 walking enemies with edge
// probes, 100 coin triggers and a character that moves by its transform and probes the ground
// twice per step. Once through our layer (components, PhysicsWorld, Physics2D) and once
// written directly against Box2D, both building the same world in the same run.
//
//   bench_physics                     Google Benchmark: each alone, and both interleaved
//   bench_physics --steps=N           N steps of each (for callgrind: see callgrind.sh)

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace {

using namespace lh;

// --- the level, shared by both builds ------------------------------------------------------------

constexpr float kStep = 0.02f;      // seconds
constexpr int kFloorTiles = 40;     // the character's floor
// Laid out four to a row by MakeLevel, so 20 platforms make five rows.
constexpr int kPlatforms = 20;      // one enemy on each
constexpr int kPlatformTiles = 28;  // 40 + 20 x 28 = 600 tiles
constexpr int kFloorCoins = 20;     // 20 + 20 x 4 = 100 coins
constexpr float kCoinRadius = 0.3f;
constexpr float kEnemySpeed = 1.5f;      // units per second
constexpr float kCharacterSpeed = 5.0f;  // units per second
constexpr float kProbeRadius = 0.2f;     // ground probe
const b2Vec2 kEnemyHalf{0.4f, 0.4f};
// Relative to the enemy's centre, which stands 0.4 above its platform. The 0.2 square probe then
// spans 0.4 to 0.6 ahead, just past the body's front face, and from 0.15 below the platform's top
// to 0.05 above it. It therefore loses the ground before the body has walked off the end.
const b2Vec2 kProbeOffset{0.5f, -0.45f};  // the enemy's front foot
const b2Vec2 kCharacterHalf{0.4f, 0.8f};
const b2Vec2 kFootOffsets[2] = {{-0.3f, -0.8f}, {0.3f, -0.8f}};
constexpr int kWarmSteps = 100;

// The raw build turns a layer into a Box2D category bit by subtracting kGround, so kGround must
// stay the lowest value. MakeLevel puts nothing on kWall: the wall check costs its query in each
// step but never turns an enemy here.
enum Layer { kGround = 8, kEnemy = 9, kPlayer = 10, kCoin = 11, kWall = 12 };

struct Run {
    b2Vec2 center;
    float width;
};
struct Level {
    std::vector<Run> runs;
    std::vector<b2Vec2> coins;
    std::vector<b2Vec2> enemies;  // centres, standing on their platforms
    b2Vec2 character;
};

Level MakeLevel() {
    Level level;
    level.runs.push_back({{kFloorTiles * 0.5f, -0.5f}, float(kFloorTiles)});
    // The last coin is at x 36.2, inside the character's walk. With radius 0.3 at height 0.9 a
    // coin spans y 0.6 to 1.2, within the 1.6 high character.
    for (int i = 0; i < kFloorCoins; ++i) level.coins.push_back({2.0f + 1.8f * i, 0.9f});
    for (int k = 0; k < kPlatforms; ++k) {
        // For example k = 6 gives column 2 of row 1: x0 = 120 and top = 6. Columns are 35 apart
        // and platforms 28 wide, so gaps of 7 separate them, and none starts left of x 50.
        float x0 = 50.0f + (k % 4) * 35.0f, top = (k / 4) * 6.0f;
        level.runs.push_back({{x0 + kPlatformTiles * 0.5f, top - 0.5f}, float(kPlatformTiles)});
        // These coins hang at the height of the walking enemies (0.6 to 1.2 against 0 to 0.8), so
        // both builds have to filter out enemy and coin pairs.
        for (float dx : {4.0f, 10.0f, 18.0f, 24.0f}) level.coins.push_back({x0 + dx, top + 0.9f});
        level.enemies.push_back({x0 + 14.0f, top + kEnemyHalf.y});
    }
    level.character = {5.0f, kCharacterHalf.y};
    return level;
}

// The character walks back and forth over its floor's coins.
float NextCharacterX(float x, float& direction) {
    // One step is 5 x 0.02 = 0.1 units. The returned x can pass a limit by less than a step, as
    // the new direction first applies on the next call. Each level must keep its own direction and
    // pass the same one every time.
    x += direction * kCharacterSpeed * kStep;
    if (x > kFloorTiles - 2.0f || x < 2.0f) direction = -direction;
    return x;
}

// --- through our layer ------------------------------------------------------------------------

class CoinCounter : public Behaviour {
public:
    // Counts entries, not distinct coins: a coin stays in place and counts again on each pass of
    // the character.
    void OnTriggerEnter2D(Collider2D&) override { ++coins; }
    int coins = 0;
};

// Borrowed pointers to components of one enemy. The sign of speed and the sign of the body's x
// scale must flip together, or the probe would trail behind the walk.
struct OurEnemy {
    Rigidbody2D* body;
    BoxCollider2D* probe;
    float speed;
};

class OurLevel {
public:
    OurLevel() : m_world(PhysicsWorld::Of(m_engine)) {
        m_engine.NewScene("Bench");
        // The same rule as the maskBits in RawLevel::Attach; change both or the two worlds do
        // different work.
        m_world.IgnoreLayerCollision(kEnemy, kCoin);
        const Level level = MakeLevel();
        GameObject& tiles = m_engine.CreateObject("Tiles");
        // One box per run, so the 600 tiles become 21 colliders.
        for (const Run& run : level.runs) {
            GameObject& o = Place("Run", run.center, &tiles, kGround);
            o.AddComponent<BoxCollider2D>().SetSize({run.width, 1.0f});
        }
        GameObject& coins = m_engine.CreateObject("Coins");
        for (b2Vec2 c : level.coins) {
            auto& coin = Place("Coin", c, &coins, kCoin).AddComponent<CircleCollider2D>();
            coin.SetRadius(kCoinRadius);
            coin.SetIsTrigger(true);
        }
        float speed = kEnemySpeed;
        for (b2Vec2 e : level.enemies) {
            GameObject& o = Place("Enemy", e, nullptr, kEnemy);
            // Speeds alternate in sign, so every second enemy starts leftwards. The negative x
            // scale mirrors the child probe from 0.5 to -0.5.
            if (speed < 0) o.transform().SetLocalScale({-1, 1, 1});  // the probe leads
            o.AddComponent<BoxCollider2D>().SetSize({2 * kEnemyHalf.x, 2 * kEnemyHalf.y});
            auto& rb = o.AddComponent<Rigidbody2D>();
            rb.SetFreezeRotation(true);
            GameObject& foot = Place("Probe", kProbeOffset, &o, kEnemy);
            auto& probe = foot.AddComponent<BoxCollider2D>();
            probe.SetSize({0.2f, 0.2f});
            probe.SetIsTrigger(true);
            m_enemies.push_back({&rb, &probe, speed});
            speed = -speed;
        }
        GameObject& player = Place("Player", level.character, nullptr, kPlayer);
        player.AddComponent<BoxCollider2D>().SetSize({2 * kCharacterHalf.x, 2 * kCharacterHalf.y});
        m_counter = &player.AddComponent<CoinCounter>();
        m_character = &player.AddComponent<Rigidbody2D>();
        m_character->SetFreezeRotation(true);
        for (b2Vec2 f : kFootOffsets) m_feet.push_back(&Place("Foot", f, &player, kPlayer));
        m_world.Step(kStep);  // contacts exist before the first probe
    }

    /// What gameplay does in a fixed step (EnemyAI, the player's move and ground check), then
    /// the world's step.
    void Step() {
        // Masks hold one bit per layer number, so ground is bit 8, unlike the shifted category
        // bits of the raw build.
        const LayerMask ground(1u << kGround), wall(1u << kWall);
        for (OurEnemy& e : m_enemies) {
            // Only x is driven; y keeps what gravity and contacts made of it.
            e.body->SetVelocity({e.speed, e.body->velocity().y});
            // A probe without any contact reads as having no ground, which is why the constructor
            // steps the world once: otherwise every enemy would turn round in its first step.
            if (!e.probe->IsTouchingLayers(ground) || e.probe->IsTouchingLayers(wall)) {
                Transform& t = e.body->transform();
                Vector3 s = t.LocalScale();
                t.SetLocalScale({-s.x, s.y, 0});
                e.speed = -e.speed;
            }
        }
        Transform& t = m_character->transform();
        Vector3 p = t.Position();
        // Moved by transform rather than velocity, with y left as the physics set it.
        t.SetPosition({NextCharacterX(p.x, m_direction), p.y, p.z});
        // Each foot adds 1 at most, however many colliders its circle hits.
        for (GameObject* foot : m_feet)
            m_grounded += Physics2D::OverlapCircleNonAlloc(foot->transform().Position().xy(),
                                                           kProbeRadius, m_hits, ground) > 0;
        m_world.Step(kStep);
    }
    int Coins() const { return m_counter->coins; }
    int Bodies() const { return m_world.BodyCount(); }

private:
    // The position is local to the parent, which is what lets the probe and the feet be given as
    // offsets from their owner's centre.
    GameObject& Place(const char* name, b2Vec2 at, GameObject* parent, int layer) {
        GameObject& o = m_engine.CreateObject(name, parent);
        o.transform().SetLocalPosition({at.x, at.y, 0});
        o.SetLayer(layer);
        return o;
    }

    // Must be declared before m_world, which the constructor binds to a world obtained from this
    // engine.
    Engine m_engine;
    PhysicsWorld& m_world;
    std::vector<OurEnemy> m_enemies;
    Rigidbody2D* m_character = nullptr;
    CoinCounter* m_counter = nullptr;
    std::vector<GameObject*> m_feet;
    std::vector<Collider2D*> m_hits;
    float m_direction = 1;
    int m_grounded = 0;
};

// --- straight on Box2D ------------------------------------------------------------------------

// What a hand-written game keeps per fixture: its layer and whether it is the character.
struct Tag {
    int layer;
    int* coinsSeen;  // non-null on the character
};

// Valid for each fixture of RawLevel because all are made through Attach, which stores the tag's
// address as an integer.
Tag* TagOf(b2Fixture* f) { return reinterpret_cast<Tag*>(f->GetUserData().pointer); }

// Only records pairs, since Box2D calls this in the middle of its step. RawLevel::Step reads them
// right after that step, before a probe named in them can be destroyed.
class RawListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* c) override {
        begun.push_back({c->GetFixtureA(), c->GetFixtureB()});
    }
    std::vector<std::pair<b2Fixture*, b2Fixture*>> begun;
};

struct RawEnemy {
    b2Body* body;
    b2Fixture* probe;
    float speed;
};

// QueryAABB reports fixtures whose bounding boxes overlap the query box, so a hit still needs the
// exact shape test. The circle's centre is already in world coordinates, hence the identity
// transform. The caller sets hits, circle and identity before each query.
struct RawQuery : b2QueryCallback {
    b2CircleShape circle;
    b2Transform identity;
    std::vector<b2Fixture*>* hits;
    bool ReportFixture(b2Fixture* f) override {
        // The layer is compared first because it is much cheaper than the overlap test.
        if (TagOf(f)->layer == kGround &&
            b2TestOverlap(f->GetShape(), 0, &circle, 0, f->GetBody()->GetTransform(), identity))
            hits->push_back(f);
        // True keeps the query going, so all the ground fixtures in the box are collected rather
        // than just the first.
        return true;
    }
};

class RawLevel {
public:
    RawLevel() : m_world(b2Vec2(0, -9.81f)) {
        m_world.SetContactListener(&m_listener);
        const Level level = MakeLevel();
        b2BodyDef staticDef;
        // All runs and coins are fixtures of this one static body, so Bodies() is 22: this one, 20
        // enemies and the character.
        b2Body* ground = m_world.CreateBody(&staticDef);
        for (const Run& run : level.runs) {
            b2PolygonShape box;
            // SetAsBox takes half extents: half the run's width, and 0.5 for a tile one unit high.
            box.SetAsBox(run.width * 0.5f, 0.5f, run.center, 0);
            Attach(ground, box, kGround, false, 0);
        }
        for (b2Vec2 c : level.coins) {
            b2CircleShape circle;
            circle.m_p = c;
            circle.m_radius = kCoinRadius;
            Attach(ground, circle, kCoin, true, 0);
        }
        float speed = kEnemySpeed;
        for (b2Vec2 e : level.enemies) {
            b2Body* body = Dynamic(e);
            b2PolygonShape box;
            box.SetAsBox(kEnemyHalf.x, kEnemyHalf.y);
            // One over the area gives a mass of 1: 4 x 0.4 x 0.4 = 0.64, so the density is 1.5625.
            // The probe has density 0 and adds nothing to it.
            Attach(body, box, kEnemy, false, 1.0f / (4 * kEnemyHalf.x * kEnemyHalf.y));
            m_enemies.push_back({body, MakeProbe(body, speed > 0 ? 1.0f : -1.0f), speed});
            speed = -speed;
        }
        m_character = Dynamic(level.character);
        b2PolygonShape box;
        box.SetAsBox(kCharacterHalf.x, kCharacterHalf.y);
        Attach(m_character, box, kPlayer, false, 1.0f / (4 * kCharacterHalf.x * kCharacterHalf.y));
        // Marks the tag that Attach has just pushed, so no other Attach may come between the two
        // lines.
        m_tags.back().coinsSeen = &m_coins;
        // One slot per enemy and a last one for the character.
        m_sprites.resize(m_enemies.size() + 1);
        m_world.Step(kStep, 8, 3);  // contacts exist before the first probe
    }

    void Step() {
        for (RawEnemy& e : m_enemies) {
            e.body->SetLinearVelocity({e.speed, e.body->GetLinearVelocity().y});
            // Touches reads the contacts of the last world step. A probe made in this loop gets
            // its contacts in the step below, before it is asked for the first time.
            if (!Touches(e.probe, kGround) || Touches(e.probe, kWall)) {
                // Takes the side opposite the present one: a probe to the right of the body's
                // centre gives -1. The probe is then replaced, as the box is fixed in its shape
                // when the fixture is made.
                float side = e.probe->GetAABB(0).GetCenter().x > e.body->GetPosition().x ? -1 : 1;
                e.body->DestroyFixture(e.probe);
                e.probe = MakeProbe(e.body, side);
                e.speed = -e.speed;
            }
        }
        b2Vec2 p = m_character->GetPosition();
        m_character->SetTransform({NextCharacterX(p.x, m_direction), p.y}, 0);
        // SetTransform does not wake a body. Asleep, the character would get no new contacts with
        // the coins, which sit on a static body.
        m_character->SetAwake(true);
        for (b2Vec2 foot : kFootOffsets) {
            // Cleared for each foot, so that the check after the query speaks of this foot alone.
            m_hits.clear();
            m_query.hits = &m_hits;
            m_query.circle.m_p = m_character->GetPosition() + foot;
            m_query.circle.m_radius = kProbeRadius;
            m_query.identity.SetIdentity();
            b2AABB box;
            // The square around the circle. A foot lies on the character's lower edge, so the
            // circle reaches 0.2 into the floor when it stands.
            box.lowerBound = m_query.circle.m_p - b2Vec2(kProbeRadius, kProbeRadius);
            box.upperBound = m_query.circle.m_p + b2Vec2(kProbeRadius, kProbeRadius);
            m_world.QueryAABB(&m_query, box);
            m_grounded += !m_hits.empty();
        }
        // Must precede the step, or earlier contacts would be counted again.
        m_listener.begun.clear();
        m_world.Step(kStep, 8, 3);
        // A game moves its sprites to its bodies and hands begun contacts to both sides.
        for (std::size_t i = 0; i < m_enemies.size(); ++i) {
            m_sprites[i] = m_enemies[i].body->GetPosition();
        }
        m_sprites.back() = m_character->GetPosition();
        for (auto [a, b] : m_listener.begun) {
            // Box2D may report the pair in either order, so both sides are tried. Only the
            // character's tag has a counter. Any sensor would count, but the enemies' probes stay
            // on platforms that begin at x 50, while the character turns near 38.
            if (int* seen = TagOf(a)->coinsSeen; seen && b->IsSensor()) ++*seen;
            if (int* seen = TagOf(b)->coinsSeen; seen && a->IsSensor()) ++*seen;
        }
    }
    int Coins() const { return m_coins; }
    int Bodies() const { return m_world.GetBodyCount(); }

private:
    b2Body* Dynamic(b2Vec2 at) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = at;
        def.fixedRotation = true;
        def.angularDamping = 0.05f;
        return m_world.CreateBody(&def);
    }
    // CreateFixture copies the shape, so callers may pass a local one. The tag is pushed first
    // because the fixture stores its address.
    b2Fixture* Attach(b2Body* body, const b2Shape& shape, int layer, bool sensor, float density) {
        m_tags.push_back({layer, nullptr});
        b2FixtureDef def;
        def.shape = &shape;
        def.isSensor = sensor;
        def.density = density;
        def.friction = 0.4f;
        // For example kCoin gives bit 3, value 8, and kEnemy bit 1, value 2. The field has 16
        // bits, so layers up to kGround + 15 fit.
        def.filter.categoryBits = static_cast<uint16>(1u << (layer - kGround));
        // Enemies get 0xFFF7, which leaves out coins, and coins 0xFFFD, which leaves out enemies.
        // Box2D needs both masks to agree, so such a pair never makes a contact.
        def.filter.maskBits = layer == kEnemy  ? static_cast<uint16>(~(1u << (kCoin - kGround)))
                              : layer == kCoin ? static_cast<uint16>(~(1u << (kEnemy - kGround)))
                                               : 0xFFFF;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&m_tags.back());
        return body->CreateFixture(&def);
    }
    // A side of 1 puts the probe at x 0.5, -1 at -0.5. Half extents of 0.1 match the 0.2 square of
    // the other build.
    b2Fixture* MakeProbe(b2Body* body, float side) {
        b2PolygonShape box;
        box.SetAsBox(0.1f, 0.1f, {side * kProbeOffset.x, kProbeOffset.y}, 0);
        return Attach(body, box, kEnemy, true, 0);
    }
    bool Touches(b2Fixture* probe, int layer) const {
        // The list belongs to the body and mixes contacts of its box and its probe, so those
        // without the probe are passed over.
        for (b2ContactEdge* e = probe->GetBody()->GetContactList(); e; e = e->next) {
            b2Contact* c = e->contact;
            // A contact exists as soon as bounding boxes overlap; only a touching one means that
            // the shapes do.
            if (!c->IsTouching()) continue;
            b2Fixture* other = c->GetFixtureA() == probe   ? c->GetFixtureB()
                               : c->GetFixtureB() == probe ? c->GetFixtureA()
                                                           : nullptr;
            if (other && TagOf(other)->layer == layer) return true;
        }
        return false;
    }

    b2World m_world;
    RawListener m_listener;
    std::deque<Tag> m_tags;  // fixtures point at their tags: addresses must stay put
    std::vector<RawEnemy> m_enemies;
    b2Body* m_character = nullptr;
    std::vector<b2Vec2> m_sprites;
    RawQuery m_query;
    std::vector<b2Fixture*> m_hits;
    float m_direction = 1;
    int m_grounded = 0;
    int m_coins = 0;
};

// --- measurements -------------------------------------------------------------------------------

template <class L>
void Warm(L& level) {
    // 100 steps are two simulated seconds, run before any timing so that bodies have settled and
    // containers have grown.
    for (int i = 0; i < kWarmSteps; ++i) level.Step();
}

void BM_PhysicsStepOurs(benchmark::State& state) {
    OurLevel level;
    Warm(level);
    for (auto _ : state) level.Step();
    state.counters["bodies"] = level.Bodies();
    // Depends on how many iterations the library chose, so it compares with the raw count only
    // when both took the same number of steps.
    state.counters["coins"] = level.Coins();
}
BENCHMARK(BM_PhysicsStepOurs);

void BM_PhysicsStepRawBox2D(benchmark::State& state) {
    RawLevel level;
    Warm(level);
    for (auto _ : state) level.Step();
    state.counters["bodies"] = level.Bodies();
    state.counters["coins"] = level.Coins();
}
BENCHMARK(BM_PhysicsStepRawBox2D);

// Both levels stepped in turn in every iteration, so drifts of the machine hit both alike.
void BM_PhysicsStepRatio(benchmark::State& state) {
    OurLevel ours;
    RawLevel raw;
    Warm(ours);
    Warm(raw);
    using Clock = std::chrono::steady_clock;
    double oursNs = 0, rawNs = 0;
    for (auto _ : state) {
        // Three clock readings serve both intervals, t1 ending one and starting the other. The
        // library's own time per iteration covers both levels together; the separate figures come
        // from these sums.
        auto t0 = Clock::now();
        ours.Step();
        auto t1 = Clock::now();
        raw.Step();
        auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        rawNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ns"] = oursNs / n;
    state.counters["raw_ns"] = rawNs / n;
    // A ratio of totals, not a mean of ratios, so one disturbed iteration weighs only by its time:
    // sums of 300 and 200 give 1.5.
    state.counters["ratio"] = rawNs > 0 ? oursNs / rawNs : 0;
}
BENCHMARK(BM_PhysicsStepRatio);

// Fixed step counts for callgrind; the two functions' inclusive costs are the comparison.
__attribute__((noinline)) void StepsOurs(OurLevel& level, int steps) {
    for (int i = 0; i < steps; ++i) level.Step();
}
// Kept out of line, like its counterpart, so that each loop appears as a function of its own in
// the profile.
__attribute__((noinline)) void StepsRawBox2D(RawLevel& level, int steps) {
    for (int i = 0; i < steps; ++i) level.Step();
}

int RunFixedSteps(int steps) {
    OurLevel ours;
    RawLevel raw;
    // Construction and warm-up stay outside the two measured functions, so their cost is not part
    // of either figure.
    Warm(ours);
    Warm(raw);
    StepsOurs(ours, steps);
    StepsRawBox2D(raw, steps);
    std::printf("%d steps each; coins seen: ours %d, raw %d; bodies: ours %d, raw %d\n", steps,
                ours.Coins(), raw.Coins(), ours.Bodies(), raw.Bodies());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for before the library sees the arguments, as it would report --steps as
    // unrecognised. The prefix is 8 characters long; text that is not a number gives 0 steps,
    // leaving only set-up and warm-up.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--steps=", 8) == 0) return RunFixedSteps(std::atoi(argv[i] + 8));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
