#pragma once
// A 1280x720 screen with a canvas at one pixel per unit, an event system, and a behaviour that
// logs what the buttons' bindings call ("down:A", "up:A", "click:A").

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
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

/// Logs the calls of the buttons under test.
class NavLog : public Behaviour {
public:
    std::vector<std::string> calls;
    void Log(std::string what) { calls.push_back(std::move(what)); }
    void Hide(std::string object) {
        if (GameObject* o = engine().Find(object)) o->SetActive(false);
    }
    static void Register(TypeRegistry& registry) {
        registry.Register<NavLog>("NavLog")
            .Method("Log", &NavLog::Log)
            .Method("Hide", &NavLog::Hide);
    }
};

class NavFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    using Calls = std::vector<std::string>;

    Engine engine;
    InputState& input = InputState::Of(engine);
    NavLog* log = nullptr;
    GameObject* canvasObject = nullptr;
    EventSystem* events = nullptr;

    void SetUp() override {
        RegisterUiTypes(engine);
        NavLog::Register(engine.Registry());
        RenderWorld::Of(engine).SetScreenSize(1280, 720);
        log = &engine.CreateObject("Log").AddComponent<NavLog>();
        canvasObject = &MakeCanvas("Canvas", 0);
        GameObject& es = engine.CreateObject("EventSystem");
        events = &es.AddComponent<EventSystem>();
        es.AddComponent<InputModule>();
    }

    GameObject& MakeCanvas(const char* name, int sortingOrder) {
        GameObject& c = engine.CreateObject(name);
        auto& canvas = c.AddComponent<Canvas>();
        canvas.uiScaleMode = CanvasScaleMode::ConstantPixelSize;
        canvas.sortingOrder = sortingOrder;
        return c;
    }

    /// An element with an image at `at` (its bottom-left corner, pixels) of `size`.
    GameObject& MakeBox(const char* name, GameObject& parent, Vector2 at, Vector2 size) {
        GameObject& o = engine.CreateObject(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        o.AddComponent<Image>();
        return o;
    }

    /// A button whose press, release and click log "down:NAME", "up:NAME", "click:NAME".
    Button& MakeButton(const char* name, GameObject& parent, Vector2 at, Vector2 size = {120, 60}) {
        Button& b = MakeBox(name, parent, at, size).AddComponent<Button>();
        b.onPress.Bind(*log, "Log", "down:" + std::string(name));
        b.onRelease.Bind(*log, "Log", "up:" + std::string(name));
        b.onClick.Bind(*log, "Log", "click:" + std::string(name));
        return b;
    }

    void Tick() { engine.Tick(kFrame); }
    /// A key pressed for one frame and released in the next.
    void Tap(Key key) {
        input.PressKey(key);
        Tick();
        input.ReleaseKey(key);
        Tick();
    }
    void ShiftTab() {
        input.PressKey(Key::LeftShift);
        Tap(Key::Tab);
        input.ReleaseKey(Key::LeftShift);
        Tick();
    }
    /// The focused button's object name; "" when there is no focus.
    std::string Focus() const {
        Button* b = events->focused();
        return b ? b->gameObject().name() : "";
    }
    Calls TakeCalls() { return std::exchange(log->calls, {}); }
};

}  // namespace lh
