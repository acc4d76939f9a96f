#pragma once
// A small level for the ledge, jump-tile and pad tests: the game's layers, a floor, and a
// character built like the game's (scale 0.3, two colliders, two ground probes, ledge sensor,
// jump-tile sensor, pad reaction), with frames of an exact length so timings read off the
// game clock.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/DownwardRaycast.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/Jumperdouble.hpp"
#include "gameplay/LedgeClimb.hpp"
#include "gameplay/LedgeTypes.hpp"
#include "gameplay/PlayerController.hpp"
#include "gameplay/hangitem.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/Physics2D.hpp"
#include "platform/physics/Rigidbody2D.hpp"
#include "platform/render/Animator.hpp"

namespace lh::test {

class LedgesTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.01f;  // seconds; two frames per physics step
    static constexpr float kSlack = 0.021f;  // a chained tween starts on the frame after its
                                             // predecessor ended: allow two frames per test
    static constexpr int kGround = 8, kPlayer = 9, kTrigger = 11, kJumpTile = 12;
    static constexpr int kPadLayer = kPlayer;  // a pad is on the character's layer
    static constexpr float kScale = 0.3f;  // the character's scale; the holds tween to it
    static constexpr float kLedgeJump = 6.0f, kLedgeMove = 3.0f, kJumpForce = 8.0f;
    static constexpr float kGravity = 9.81f;
    static inline const std::vector<std::string> kRoles = {
        "stand", "run", "air", "fallen", "launch", "climb", "hang", "hit", "won"};

    LedgesTest() : engine(Options()) {
        engine.NewScene("Ledges");
        engine.Layers().SetName(kGround, "Ground");
        engine.Layers().SetName(kPlayer, "Player");
        engine.Layers().SetName(kTrigger, "Trigger");
        engine.Layers().SetName(kJumpTile, "JumpTile");
        RegisterLedgeTypes(engine.Registry());
    }

    GameObject& Make(std::string name, Vector3 position, int layer = 0,
                     GameObject* parent = nullptr) {
        GameObject& o = engine.CreateObject(std::move(name), parent);
        o.transform().SetLocalPosition(position);
        o.SetLayer(layer);
        return o;
    }
    BoxCollider2D& Box(GameObject& o, Vector2 size, Vector2 offset = {}, bool trigger = false) {
        auto& box = o.AddComponent<BoxCollider2D>();
        box.SetSize(size);
        box.SetOffset(offset);
        box.SetIsTrigger(trigger);
        return box;
    }
    /// A static box whose top edge is at `top`, centred on x.
    GameObject& Floor(std::string name, float x, float top, float width, int layer = kGround) {
        GameObject& o = Make(std::move(name), {x, top, 0}, layer);
        Box(o, {width, 0.5f}, {0, -0.25f});  // the top stays at the origin when squashed
        return o;
    }
    /// A marker trigger tagged `tag` at `at`.
    GameObject& Marker(std::string name, const char* tag, Vector3 at) {
        GameObject& o = Make(std::move(name), at, kTrigger);
        o.SetTag(tag);
        Box(o, {0.5f, 0.5f}, {}, true);
        return o;
    }

    /// The character with its feet at `feet`. Call before the first frame.
    void MakeCharacter(Vector3 feet) {
        auto root = engine.NewDetachedObject("Player");
        GameObject& o = *root;
        o.SetTag("Player");
        o.SetLayer(kPlayer);
        o.transform().SetLocalPosition(feet);
        o.transform().SetLocalScale({kScale, kScale, 1});
        // Local units below are world units / 0.3. Two colliders of its own lie under the probes,
        // so a probe finds two things in the air and three on the ground.
        Box(o, {1.6667f, 4.4667f}, {0, 2.4333f});
        Box(o, {1.2f, 0.4f}, {0, 0.2f});
        body = &o.AddComponent<Rigidbody2D>();
        body->SetFreezeRotation(true);
        body->SetGravityScale(1.5f);
        animator = &o.AddComponent<Animator>();
        std::vector<AnimatorState> states;
        for (const auto& r : kRoles) states.push_back({r, nullptr, 1});
        animator->controller = std::make_shared<AnimatorController>("character", states);
        player = &o.AddComponent<PlayerController>();
        pad = &o.AddComponent<Jumperdouble>();
        pad->player = player;

        GameObject& left = Make("GroundCheckL", {-0.5333f, 0.1f, 0}, 0, &o);
        GameObject& right = Make("GroundCheckR", {0.5333f, 0.1f, 0}, 0, &o);
        GameObject& sensorObject = Make("LedgeSensor", {0, 2.4f, 0}, kTrigger, &o);
        ledgeSensor = &Box(sensorObject, {1.2f, 4.0f}, {}, true);
        sensorObject.AddComponent<LedgeClimb>().player = player;
        GameObject& jumpObject = Make("JumpSensor", {}, 0, &o);
        jumper = &jumpObject.AddComponent<DownwardRaycast>();
        jumper->layerMask = LayerMask(1u << kJumpTile);
        jumper->player = player;
        jumper->rb = body;

        player->movingSpeed = 5;
        player->jumpForce = kJumpForce;
        player->LedgeJump = kLedgeJump;
        player->LedgeMove = kLedgeMove;
        player->animationsname = kRoles;
        player->animator = animator;
        player->LedgeCollider = ledgeSensor;
        player->jumper = jumper;
        player->layerMask =
            LayerMask((1u << kGround) | (1u << kPlayer) | (1u << kJumpTile));
        player->GroundChecklt = &left;
        player->GroundCheckrt = &right;
        character = &engine.AddToWorld(std::move(root));
    }

    /// Runs frames until `seconds` more of game time passed (to the nearest frame).
    void Run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    }
    /// Runs frames until `done` holds after one; returns the game time then, or infinity when
    /// `limit` seconds passed first.
    float RunUntil(const std::function<bool()>& done, float limit = 5.0f) {
        float end = Now() + limit;
        while (Now() < end) {
            engine.Tick(kFrame);
            if (done()) return Now();
        }
        return std::numeric_limits<float>::infinity();
    }
    float Now() const { return static_cast<float>(engine.time().time); }
    std::string Role() const { return animator->GetCurrentAnimatorStateInfo().name; }
    Vector3 Feet() const { return character->transform().Position(); }

    static Engine::Options Options() {
        Engine::Options o;
        o.assetsDir = std::filesystem::path(LEDGEHOP_SOURCE_DIR) / "assets";  // for the prefabs
        return o;
    }

    Engine engine;
    GameObject* character = nullptr;
    PlayerController* player = nullptr;
    Rigidbody2D* body = nullptr;
    Animator* animator = nullptr;
    BoxCollider2D* ledgeSensor = nullptr;
    DownwardRaycast* jumper = nullptr;
    Jumperdouble* pad = nullptr;  // on the character: pads share its layer
};

}  // namespace lh::test
