/*
 * Creates the objects and components on an engine it borrows from a LevelWorld, then assigns by
 * hand the references the components hold to one another. Order matters in the constructor: a
 * parent is created before its children, and an object before the field that points at it. The
 * engine owns what is created here, so the pointers kept for the tests are plain views and the
 * world must outlive the fixture. Tests set preferences and the selected level after construction,
 * then run a first frame, which starts the level.
 */
#pragma once
// A gameplay scene in miniature, built in code on a LevelWorld: the level controller with its
// texts and panels, three level roots, the revive countdown and a sound player whose sources
// record what they play. No character: the tests call the controller as the character would.

#include <memory>
#include <string>

#include "flow/Main.hpp"
#include "flow/SoundManager.hpp"
#include "flow/level/LevelWorld.hpp"
#include "flow/timer.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace lh::test {

struct LevelFixture {
    static constexpr int kLevels = 3;

    explicit LevelFixture(LevelWorld& world) : engine(*world.engine) {
        GameObject& sound = engine.CreateObject("Sound");
        sounds = &sound.AddComponent<SoundManager>();
        // Walks the addresses of the four source fields, so that each gets an AudioSource on its
        // own child object and a test can tell from the source which path a sound took.
        for (auto* field : {&sounds->effectSource, &sounds->effectSource2, &sounds->loopSource,
                            &sounds->loopSource1}) {
            auto& source = engine.CreateObject("Source", &sound).AddComponent<AudioSource>();
            source.playOnAwake = false;
            *field = &source;
        }
        auto clip = [](const char* name) {
            return std::make_shared<AudioClip>(name, 0.5f, "tone");
        };
        sounds->coinpick = clip("coinpick");
        sounds->levelfail = clip("levelfail");
        sounds->LevelClear = clip("LevelClear");
        sounds->buttonClick = clip("buttonClick");
        sounds->unlock = clip("unlock");
        sounds->loose = clip("loose");

        GameObject& controller = engine.CreateObject("Main");
        main = &controller.AddComponent<Main>();
        // The roots start inactive, so one found active after the first frame was switched on by
        // the controller. The push order keeps an index into Levels equal to the index into
        // levels.
        for (int i = 0; i < kLevels; ++i) {
            levels[i] = &engine.CreateObject("Level" + std::to_string(i));
            levels[i]->SetActive(false);
            main->Levels.emplace_back(levels[i]);
        }
        playerObject = &engine.CreateObject("Character");
        pausbtn = &engine.CreateObject("Pause");
        winpannel = Hidden("Win");
        failpannel = Hidden("Fail");
        adpannel = Hidden("HandOffer");
        pickup = &engine.CreateObject("Pickup");
        GameObject* balance = Hidden("Balance");
        // The balance text is off itself and also sits under a hidden parent, so showing it takes
        // both flags. That is why the tests ask for activeInHierarchy and not just activeSelf.
        txt = &engine.CreateObject("Coins", balance).AddComponent<Text>();
        txt->gameObject().SetActive(false);
        // The offer is itself active and out of sight only through the win panel, so a test can
        // see it being withdrawn by looking at the activeSelf of the parent of adtxt.
        GameObject& offer = engine.CreateObject("DoubleOffer", winpannel);
        adtxt = &engine.CreateObject("Plus", &offer).AddComponent<Text>();
        cointxt = &engine.CreateObject("Counter").AddComponent<Text>();
        lvltxt = &engine.CreateObject("Label").AddComponent<Text>();

        // Unlike the panels made by Hidden, this one is built active and switched off once the
        // fields of its countdown are filled.
        revivepannel = &engine.CreateObject("Revive");
        countdown = &revivepannel->AddComponent<timer>();
        countdownText = &engine.CreateObject("Count", revivepannel).AddComponent<Text>();
        countdownText->text = "5";
        nothanks = &engine.CreateObject("NoThanks", revivepannel);
        nothanks->SetActive(false);
        countdown->txt = countdownText;
        countdown->nothanks = nothanks;
        countdown->failpannel = failpannel;
        countdown->revivepannel = revivepannel;
        revivepannel->SetActive(false);

        main->txt = txt;
        main->adtxt = adtxt;
        main->Cointxt = cointxt;
        main->lvltxt = lvltxt;
        main->playerObject = playerObject;
        main->winpannel = winpannel;
        main->revivepannel = revivepannel;
        main->adpannel = adpannel;
        main->failpannel = failpannel;
        main->pausbtn = pausbtn;
        main->time = countdown;
        main->tempskinad = pickup;
    }

    GameObject* Hidden(const std::string& name) {
        GameObject& o = engine.CreateObject(name);
        o.SetActive(false);
        return &o;
    }

    Engine& engine;
    SoundManager* sounds = nullptr;
    Main* main = nullptr;
    GameObject* levels[kLevels] = {};
    // These have no initialiser and hold nothing usable until the constructor body assigns them.
    GameObject *playerObject, *pausbtn, *winpannel, *failpannel, *adpannel, *pickup, *revivepannel,
        *nothanks;
    Text *txt, *adtxt, *cointxt, *lvltxt, *countdownText;
    timer* countdown = nullptr;
};

}  // namespace lh::test
