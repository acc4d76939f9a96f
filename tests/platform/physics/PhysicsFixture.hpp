#pragma once
// A small physics world for the physics tests: an engine with named layers, helpers that make
// bodies and colliders, and a behaviour that writes down every contact it is told of.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CapsuleCollider2D.hpp"
#include "platform/physics/ChainCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/Collision2D.hpp"
#include "platform/physics/EdgeCollider2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/PolygonCollider2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"

namespace lh::test {

/// Notes each contact as "trigger:<other object>" or "collision:<other object>" and keeps the
/// last Collision2D's values (its pointers are only valid during the call).
class ContactLog : public Behaviour {
public:
    struct Seen {
        Collider2D* collider = nullptr;
        GameObject* gameObject = nullptr;
        Rigidbody2D* rigidbody = nullptr;
        Collider2D* otherCollider = nullptr;
        Vector2 relativeVelocity;
        int contactCount = 0;
        Vector2 normal;
    };

    void OnCollisionEnter2D(const Collision2D& c) override {
        hits.push_back("collision:" + c.gameObject->name());
        last = {c.collider,
                c.gameObject,
                c.rigidbody,
                c.otherCollider,
                c.relativeVelocity,
                c.contactCount,
                c.contactCount > 0 ? c.GetContact(0).normal : Vector2{}};
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        hits.push_back("trigger:" + other.gameObject().name());
    }

    std::vector<std::string> hits;
    Seen last;
    std::function<void(const Collision2D&)> onCollision;
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;  // seconds: one frame of this length is one fixed step
    static constexpr int kGround = 8, kWall = 9, kPlayer = 10, kCoin = 11;

    PhysicsTest() : world(PhysicsWorld::Of(engine)) {
        engine.NewScene("Physics");
        engine.Layers().SetName(kGround, "Ground");
        engine.Layers().SetName(kWall, "Wall");
        engine.Layers().SetName(kPlayer, "Player");
        engine.Layers().SetName(kCoin, "Coin");
    }

    /// A root object at `position` (or a child of `parent` at that local position).
    GameObject& Make(std::string name, Vector3 position, GameObject* parent = nullptr,
                     int layer = 0) {
        GameObject& o = engine.CreateObject(std::move(name), parent);
        o.transform().SetLocalPosition(position);
        o.SetLayer(layer);
        return o;
    }
    /// A static box (no Rigidbody2D) of `size` centred on `position`.
    BoxCollider2D& StaticBox(std::string name, Vector3 position, Vector2 size, int layer = 0) {
        auto& box = Make(std::move(name), position, nullptr, layer).AddComponent<BoxCollider2D>();
        box.SetSize(size);
        return box;
    }
    /// A dynamic ball of `radius`.
    Rigidbody2D& Ball(std::string name, Vector3 position, float radius = 0.25f, int layer = 0) {
        GameObject& o = Make(std::move(name), position, nullptr, layer);
        o.AddComponent<CircleCollider2D>().SetRadius(radius);
        return o.AddComponent<Rigidbody2D>();
    }
    /// Runs `steps` frames of exactly one physics step each.
    void Steps(int steps) {
        for (int i = 0; i < steps; ++i) engine.Tick(kStep);
    }

    Engine engine;
    PhysicsWorld& world;
};

}  // namespace lh::test
