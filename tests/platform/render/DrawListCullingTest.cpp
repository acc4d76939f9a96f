// The draw list of a view box: what it leaves out must be nothing that shows in the box, while
// renderers are added, destroyed, moved (themselves or through a parent), reparented,
// reordered and given other sprites, and while the box moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {
namespace {

struct Box {
    Vector2 min, max;
};

// True when the renderer's quad may touch the box: its pivot within the quad's largest reach;
// for a particle system, its bounds.
bool Shows(const Component& c, const Box& box) {
    if (auto* p = dynamic_cast<const ParticleSystem*>(&c)) {
        Vector2 lower, upper;
        p->Bounds(lower, upper);
        return upper.x >= box.min.x && lower.x <= box.max.x && upper.y >= box.min.y &&
               lower.y <= box.max.y;
    }
    auto* r = dynamic_cast<const SpriteRenderer*>(&c);
    if (!r || !r->sprite) return true;
    const Affine& m = r->transform().LocalToWorld();
    Vector2 size = r->sprite->worldSize();
    float reach = std::hypot(m.m[0][0], m.m[1][0]) * size.x + std::hypot(m.m[0][1], m.m[1][1]) * size.y;
    return m.t.x + reach >= box.min.x && m.t.x - reach <= box.max.x &&
           m.t.y + reach >= box.min.y && m.t.y - reach <= box.max.y;
}

class DrawListCullingTest : public ::testing::Test {
protected:
    Engine engine;
    RenderWorld& world = RenderWorld::Of(engine);
    std::shared_ptr<Sprite> tile = std::make_shared<Sprite>("tile", "tile.png", Vector2{100, 100});
    std::shared_ptr<Sprite> tall = std::make_shared<Sprite>("tall", "tall.png", Vector2{150, 250});
    std::shared_ptr<Sprite> wide = std::make_shared<Sprite>("wide", "wide.png", Vector2{3000, 200});

    SpriteRenderer& Make(const char* name, Vector3 at, int order = 0, GameObject* parent = nullptr) {
        GameObject& o = engine.CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = tile;
        r.sortingOrder = order;
        return r;
    }
    // Names listed for the box that show in it, and the names the whole list shows there:
    // they must be the same, in the same order.
    void ExpectSame(const Box& box) {
        std::vector<std::string> culled, whole;
        for (Component* c : world.DrawList(box.min, box.max))
            if (Shows(*c, box)) culled.push_back(c->name());
        for (Component* c : world.DrawList())
            if (Shows(*c, box)) whole.push_back(c->name());
        ASSERT_EQ(culled, whole);
    }
    std::vector<std::string> Names(const Box& box) {
        std::vector<std::string> names;
        for (Component* c : world.DrawList(box.min, box.max))
            if (Shows(*c, box)) names.push_back(c->name());
        return names;
    }
};

TEST_F(DrawListCullingTest, ListsWhatIsInTheBoxInDrawOrderAndFollowsChanges) {
    const Box view{{-10, -5}, {10, 5}};
    auto& a = Make("a", {0, 0, 0}, 2);
    auto& b = Make("b", {3, 1, 0}, 1);
    auto& far = Make("far", {200, 0, 0});
    EXPECT_EQ(Names(view), (std::vector<std::string>{"b", "a"}));

    // Moved into the view and out of it; reordered while off the screen.
    far.transform().SetPosition({5, 0, 0});
    far.sortingOrder = 5;
    EXPECT_EQ(Names(view), (std::vector<std::string>{"b", "a", "far"}));
    a.transform().SetPosition({-500, 0, 0});
    EXPECT_EQ(Names(view), (std::vector<std::string>{"b", "far"}));
    b.sortingOrder = 9;
    EXPECT_EQ(Names(view), (std::vector<std::string>{"far", "b"}));

    // The camera goes to where `a` is: it shows again.
    const Box there{{-510, -5}, {-490, 5}};
    EXPECT_EQ(Names(there), (std::vector<std::string>{"a"}));

    // Moved through a parent, and taken to another parent without keeping its place.
    GameObject& group = engine.CreateObject("group");
    auto& child = Make("child", {0, 0, 0}, 0, &group);
    group.transform().SetPosition({300, 0, 0});
    EXPECT_EQ(Names(view), (std::vector<std::string>{"far", "b"}));
    child.gameObject().SetParent(&a.gameObject(), false);  // `a` is at -500
    EXPECT_EQ(Names(there), (std::vector<std::string>{"child", "a"}));  // order 0, then 2

    // Destroyed, disabled and inactive ones drop out; a new one shows at once.
    engine.Destroy(b.gameObject());
    engine.Tick(1.0f / 60);
    far.enabled = false;
    Make("new", {1, 1, 0});
    EXPECT_EQ(Names(view), (std::vector<std::string>{"new"}));

    // A sprite too large for a cell is listed wherever its pivot is (it moves with the swap,
    // as an animation would move it).
    far.enabled = true;
    far.sprite = wide;
    far.transform().SetPosition({-30, 0, 0});
    EXPECT_EQ(Names(view), (std::vector<std::string>{"new", "far"}));
}

TEST_F(DrawListCullingTest, ParticleSystemsAreListedWhereTheirParticlesMayBe) {
    auto system = [this](const char* name, Vector3 at, float speed, bool loop) -> ParticleSystem& {
        GameObject& o = engine.CreateObject(name);
        o.SetActive(false);
        o.transform().SetPosition(at);
        auto& p = o.AddComponent<ParticleSystem>();
        p.looping = loop;
        p.playOnAwake = loop;
        p.duration = loop ? 1.0f : 0.05f;
        p.startLifetime = 1;
        p.startSpeed = speed;
        p.startSize = 0.2f;
        p.rateOverTime = loop ? 10.0f : 0.0f;
        p.bursts = {{0, loop ? 0 : 5}};
        o.SetActive(true);
        return p;
    };
    system("fuse", {0, 0, 0}, 1, true);
    system("farFuse", {100, 0, 0}, 1, true);
    system("spray", {40, 0, 0}, 60, true);  // reaches farther than a cell: always listed
    ParticleSystem& pop = system("pop", {0, 0, 0}, 1, false);
    const Box home{{-10, -5}, {10, 5}}, away{{50, -5}, {70, 5}};
    pop.Play();
    engine.Run(6, 1.0f / 60);
    EXPECT_EQ(Names(home), (std::vector<std::string>{"fuse", "spray", "pop"}));
    EXPECT_EQ(Names(away), (std::vector<std::string>{"spray"}));

    // Played again elsewhere: listed there, and at home while the first burst lives.
    pop.transform().SetPosition({60, 0, 0});
    pop.Play();
    EXPECT_EQ(Names(away), (std::vector<std::string>{"spray", "pop"}));
    EXPECT_EQ(Names(home), (std::vector<std::string>{"fuse", "spray", "pop"}));
    engine.Run(60, 1.0f / 60);
    EXPECT_EQ(Names(home), (std::vector<std::string>{"fuse", "spray"}));
    ExpectSame(home);
}

TEST_F(DrawListCullingTest, RandomChangesNeverHideWhatShows) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-100, 100), y(-20, 20), step(-3, 3);
    std::vector<GameObject*> groups;
    for (int g = 0; g < 5; ++g) groups.push_back(&engine.CreateObject("g" + std::to_string(g)));
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 400; ++i) {
        GameObject* parent = i % 3 == 0 ? groups[i % groups.size()] : nullptr;
        renderers.push_back(&Make(("r" + std::to_string(i)).c_str(), {x(rng), y(rng), 0},
                                  static_cast<int>(rng() % 4), parent));
    }
    Box view{{-12, -6}, {12, 6}};
    for (int frame = 0; frame < 200; ++frame) {
        for (int k = 0; k < 10; ++k) {
            SpriteRenderer& r = *renderers[rng() % renderers.size()];
            switch (rng() % 6) {
                case 0: r.transform().Translate({step(rng), step(rng), 0}); break;
                case 1: r.sortingOrder = static_cast<int>(rng() % 4); break;
                case 2: r.transform().SetLocalScale({1 + step(rng), 1, 1}); break;
                case 3: r.transform().SetLocalEulerAngles({0, 0, step(rng) * 30}); break;
                // Within a cell's reach: a larger one is found again when it next moves.
                case 4: r.sprite = rng() % 2 == 0 ? tall : tile; break;
                default: r.gameObject().SetParent(groups[rng() % groups.size()], rng() % 2 == 0);
            }
        }
        groups[rng() % groups.size()]->transform().Translate({step(rng), step(rng), 0});
        if (frame % 50 == 49) {
            // Some go, some come: the list is compacted on the way.
            for (int k = 0; k < 50; ++k) {
                std::size_t at = rng() % renderers.size();
                engine.Destroy(renderers[at]->gameObject());
                renderers.erase(renderers.begin() + static_cast<long>(at));
            }
            engine.Tick(1.0f / 60);
            for (int k = 0; k < 60; ++k)
                renderers.push_back(&Make(("n" + std::to_string(frame * 100 + k)).c_str(),
                                          {x(rng), y(rng), 0}));
        }
        const float pan = step(rng) * 4;
        view.min.x += pan;
        view.max.x += pan;
        ExpectSame(view);
    }
}

}  // namespace
}  // namespace lh
