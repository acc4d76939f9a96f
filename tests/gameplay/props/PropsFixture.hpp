#pragma once
// A small level for the prop tests: an engine with the game's layers, helpers that make static
// boxes and bodies, and frames of an exact length so timings can be read off the frame count.

#include <gtest/gtest.h>

#include <string>

#include "gameplay/GameManager.hpp"
#include "gameplay/LevelPropTypes.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh::test {

class PropsTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.01f;  // seconds; two frames per physics step
    static constexpr int kGround = 8, kPlayer = 9, kEnemy = 10, kTrigger = 11, kWall = 14;

    PropsTest() {
        engine.NewScene("Props");
        engine.Layers().SetName(kGround, "Ground");
        engine.Layers().SetName(kPlayer, "Player");
        engine.Layers().SetName(kEnemy, "Enemy");
        engine.Layers().SetName(kTrigger, "Trigger");
        engine.Layers().SetName(kWall, "Wall");
        RegisterLevelPropTypes(engine.Registry());  // delayed calls find methods by name
    }

    GameObject& Make(std::string name, Vector3 position, int layer = 0,
                     GameObject* parent = nullptr) {
        GameObject& o = engine.CreateObject(std::move(name), parent);
        o.transform().SetLocalPosition(position);
        o.SetLayer(layer);
        return o;
    }
    BoxCollider2D& Box(GameObject& o, Vector2 size, bool trigger = false) {
        auto& box = o.AddComponent<BoxCollider2D>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }
    /// A dynamic box tagged "Player" that cannot turn.
    Rigidbody2D& PlayerBody(Vector3 position, Vector2 size = {0.5f, 0.5f}) {
        GameObject& o = Make("Player", position, kPlayer);
        o.SetTag("Player");
        Box(o, size);
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetFreezeRotation(true);
        return rb;
    }
    /// Runs frames until `seconds` more of game time passed (to the nearest frame).
    void Run(float seconds) {
        int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    }
    float Now() const { return static_cast<float>(engine.time().time); }

    Engine engine;
};

}  // namespace lh::test
