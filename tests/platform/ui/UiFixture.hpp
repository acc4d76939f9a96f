#pragma once
// A scaled canvas with an on-screen run button, an event system, and a behaviour that records
// the calls the buttons' bindings make.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputModule.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiTypes.hpp"
#include "platform/ui/UiWorld.hpp"

namespace lh {

/// Stands in for the system's behaviours that buttons call (PlayerController, Main ...).
class Recorder : public Behaviour {
public:
    std::vector<std::string> calls;
    void OnLeftdown(float x) {
        std::ostringstream s;
        s << "OnLeftdown(" << x << ")";
        calls.push_back(s.str());
    }
    void OnUp() { calls.push_back("OnUp"); }
    void LevelSelect(int x) { calls.push_back("LevelSelect(" + std::to_string(x) + ")"); }
    void policy(std::string s) { calls.push_back("policy(" + s + ")"); }

    static void Register(TypeRegistry& registry) {
        registry.Register<Recorder>("Recorder")
            .Method("OnLeftdown", &Recorder::OnLeftdown)
            .Method("OnUp", &Recorder::OnUp)
            .Method("LevelSelect", &Recorder::LevelSelect)
            .Method("policy", &Recorder::policy);
    }
};

class UiFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    Engine engine;
    InputState& input = InputState::Of(engine);
    Recorder* recorder = nullptr;
    Canvas* canvas = nullptr;
    Button* left = nullptr;
    EventSystem* events = nullptr;
    InputModule* module = nullptr;

    // A 1280x720 layout on a 2560x1440 screen: two pixels per canvas unit. The run button sits
    // 20 units from the bottom-left corner and is 100x50 units: pixels (40,40) to (240,140).
    void SetUp() override {
        RegisterUiTypes(engine);
        Recorder::Register(engine.Registry());
        RenderWorld::Of(engine).SetScreenSize(2560, 1440);
        recorder = &engine.CreateObject("Player").AddComponent<Recorder>();
        GameObject& c = engine.CreateObject("Canvas");
        canvas = &c.AddComponent<Canvas>();
        left = &MakeButton("Left", c, {20, 20}, {100, 50});
        left->onPress.Bind(*recorder, "OnLeftdown", -1.0f);
        left->onRelease.Bind(*recorder, "OnUp");
        left->onClick.Bind(*recorder, "LevelSelect", 2);
        GameObject& es = engine.CreateObject("EventSystem");
        events = &es.AddComponent<EventSystem>();
        module = &es.AddComponent<InputModule>();
        engine.Tick(kFrame);
    }

    /// A button with an image, anchored and pivoted at the parent's bottom-left corner.
    Button& MakeButton(const char* name, GameObject& parent, Vector2 at, Vector2 size) {
        GameObject& o = engine.CreateObject(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        o.AddComponent<Image>();
        return o.AddComponent<Button>();
    }

    /// A mouse click at a screen point, one frame down and one frame up.
    void Click(Vector2 down, Vector2 up) {
        input.PointerDown(down);
        engine.Tick(kFrame);
        input.PointerUp(up);
        engine.Tick(kFrame);
    }
    void Click(Vector2 at) { Click(at, at); }

    std::vector<std::string> TakeCalls() { return std::exchange(recorder->calls, {}); }
};

}  // namespace lh
