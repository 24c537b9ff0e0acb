// A small level for the clock and the pickups: the character (tagged "Player", a kinematic
// capsule carrying the clock and its text), the pool with the mark template, the interface
// sounds, two pickups on the character's way, a box that is not the character, and a rewind
// controller whose button the test presses. The game state is whatever the test publishes.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/render/TextMesh3D.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/RewindButton.h"
#include "support/TestWorld.h"

namespace clock_test {

inline const char* kClockLevel = R"({"objects": [
  {"name": "Events", "components": [{"type": "GlobalEvents"}]},
  {"id": "pool", "name": "Pool", "components": [{"type": "ObjectPooler"}]},
  {"id": "mark", "name": "Mark", "active": false,
   "components": [{"type": "TextMesh3D", "faceCamera": true}, {"type": "TimeOpText"}]},
  {"name": "Sounds", "components": [{"type": "AudioSource"}, {"type": "SFXController"}]},
  {"id": "player", "name": "Player", "tag": "Player", "position": [0, 1, 0],
   "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
                  {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                  {"type": "CountdownTimer", "m_Timer": "clockText", "m_RemainingTime": 60, "m_TimerOpText": "mark",
                   "m_DeductionColor": [1, 0, 0, 1], "m_AddColor": [0, 1, 0, 1]}],
   "children": [{"id": "clockText", "name": "ClockText", "position": [0, 2, 0],
                 "components": [{"type": "TextMesh3D", "text": "?"}]}]},
  {"name": "Pickup10", "position": [4, 1, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1]},
                  {"type": "ExtraTimePickup", "m_TextData": "text10"}],
   "children": [{"id": "text10", "name": "Text10", "position": [0, 1.5, 0],
                 "components": [{"type": "TextMesh3D", "text": " 10 "}]}]},
  {"name": "Pickup5", "position": [8, 1, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1]},
                  {"type": "ExtraTimePickup", "m_TextData": "text5"}],
   "children": [{"id": "text5", "name": "Text5", "components": [{"type": "TextMesh3D", "text": "5"}]}]},
  {"name": "Crate", "position": [0, 1, 6],
   "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
  {"name": "Rewind", "components": [{"type": "TimeRewindController", "timelineLength": 10,
                                     "recordInterval": 0.05, "rewindSpeed": 2}]}]})";

class ClockFixture : public ::testing::Test {
 protected:
  using Events = Varnhal::ThirdPersonSystem::EventsRegister;
  using Bus = Varnhal::ThirdPersonSystem::GlobalEvents;
  using Param = Varnhal::ThirdPersonSystem::EventParam;

  testing_support::TestWorld world;
  CountdownTimer* clock = nullptr;
  engine::TextMesh3D* clockText = nullptr;
  TimeRewindController* controller = nullptr;
  testing_support::RewindButton rewindButton;
  int ranOut = 0;

  void SetUp() override {
    world.frameDt = 0.05;
    Globals::gRewindUsage = 0;
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    Load();
  }

  void Load() {
    world.LoadText(kClockLevel, "clock_level");
    Bus::AddEvent(Events::ON_RAN_OUT_OF_TIME, [this](engine::SceneObject*, const Param&) { ++ranOut; });
    clock = world.scene().FindObjectOfType<CountdownTimer>();
    clockText = world.scene().Find("ClockText")->GetComponent<engine::TextMesh3D>();
    controller = world.scene().FindObjectOfType<TimeRewindController>();
    rewindButton.Attach(*controller);
    world.Step();
  }

  engine::SceneObject& Find(const char* name) { return *world.scene().Find(name); }
  void SetGameState(EGameState state) {
    Bus::ExecuteEvent(Events::GAME_CONTROLLER_STATE_CHANGED, nullptr, Param(state));
  }
  void Damage(const Param& units) { Bus::ExecuteEvent(Events::EVENT_DAMAGE_IMPACT, nullptr, units); }

  // Moves an object along x to `x` in steps of 0.25 m, a frame each, as a body walking.
  void WalkTo(engine::SceneObject& o, float x) {
    glm::vec3 p = o.transform().position();
    while (std::abs(p.x - x) > 1e-4f) {
      p.x += std::clamp(x - p.x, -0.25f, 0.25f);
      o.transform().SetPosition(p);
      world.Step();
    }
  }
  void Press() { rewindButton.Press(world); }
  void Release() { rewindButton.Release(world); }
  // The marks in the pool, in the order they were made.
  std::vector<engine::SceneObject*> Marks() {
    std::vector<engine::SceneObject*> out;
    for (auto& o : world.scene().objects())
      if (!o->destroyed() && o->parentObject() && o->parentObject()->name() == "Pool") out.push_back(o.get());
    return out;
  }
};

}  // namespace clock_test
