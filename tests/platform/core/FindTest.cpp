// Finding objects by name and path, and components on and below an object: inactive ones only
// when asked for.

#include "CoreFixture.hpp"

namespace lh::test {
namespace {

//  Canvas (Marker)
//    Hidden (inactive)   listed first, so a search that ignored activity would meet it first
//      Deep (Probe)
//    Panel
//      Button (Probe)
//  Player
class FindTest : public CoreTest {
protected:
    FindTest() {
        canvas.AddComponent<Marker>();
        hidden.SetActive(false);
        deep = &MakeProbe("Deep", &hidden);
        button = &MakeProbe("Button", &panel);
    }

    GameObject& canvas = engine.CreateObject("Canvas");
    GameObject& hidden = engine.CreateObject("Hidden", &canvas);
    GameObject& panel = engine.CreateObject("Panel", &canvas);
    GameObject& player = engine.CreateObject("Player");
    Probe* deep = nullptr;
    Probe* button = nullptr;
};

TEST_F(FindTest, FindReachesActiveObjectsByNameOrByPathFromARoot) {
    const std::pair<const char*, const char*> cases[] = {
        {"Player", "Player"},
        {"Button", "Canvas/Panel/Button"},
        {"Canvas/Panel/Button", "Canvas/Panel/Button"},
        {"Hidden", nullptr},  // inactive, and so is all below it
        {"Deep", nullptr},
        {"Canvas/Hidden/Deep", nullptr},
        {"Canvas/Nowhere", nullptr},
        {"Panel/Button", nullptr},  // a path starts at a root
        {"", nullptr},
    };
    for (auto [query, path] : cases) {
        SCOPED_TRACE(query);
        GameObject* found = engine.Find(query);
        EXPECT_EQ(found ? found->Path() : "nothing", path ? path : "nothing");
    }
    EXPECT_EQ(engine.FindIncludingInactive("Canvas/Hidden/Deep"), &deep->gameObject());
    EXPECT_EQ(canvas.FindChild("Hidden/Deep"), &deep->gameObject());
}

TEST_F(FindTest, ComponentQueriesSkipInactiveObjectsUnlessAskedToIncludeThem) {
    EXPECT_EQ(canvas.GetComponent<Probe>(), nullptr);
    EXPECT_NE(canvas.GetComponent<Marker>(), nullptr);

    EXPECT_EQ(canvas.GetComponentInChildren<Probe>(), button);
    EXPECT_EQ(canvas.GetComponentInChildren<Probe>(true), deep);
    EXPECT_EQ(canvas.GetComponentsInChildren<Probe>(), std::vector<Probe*>{button});
    EXPECT_EQ(canvas.GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{deep, button}));
    EXPECT_EQ(hidden.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(hidden.GetComponentInChildren<Probe>(true), deep);

    EXPECT_EQ(button->gameObject().GetComponentInParent<Marker>(), canvas.GetComponent<Marker>());
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), button);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(true), deep);
    EXPECT_EQ(player.GetComponentInChildren<Probe>(true), nullptr);
}

}  // namespace
}  // namespace lh::test
