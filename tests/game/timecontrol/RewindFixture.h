// A small rewind world for the tests: objects with probe rewindables, a controller whose rewind
// button the test presses, the game RUNNING with rewind unlocked, and counters of the rewind
// events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeRewindable.h"
#include "support/RewindButton.h"
#include "support/TestWorld.h"

namespace rewind_test {

// A rewindable whose state the test sets; it notes what the controller hands back.
class ProbeRewindable : public TimeRewindable {
 public:
  int state = DESTRUCTION_STATE;
  std::vector<int> restored;
  int preDestructionCalls = 0;
  std::vector<std::string>* callLog = nullptr;  // shared by probes that note their order

  int GetState() override { return state; }
  void RestoreState(int s) override {
    restored.push_back(s);
    if (callLog) callLog->push_back(object().name() + "=" + std::to_string(s));
  }
  void PreDestructionProc() override { ++preDestructionCalls; }
};

class RewindFixture : public ::testing::Test {
 protected:
  using Events = Varnhal::ThirdPersonSystem::EventsRegister;
  using Bus = Varnhal::ThirdPersonSystem::GlobalEvents;

  testing_support::TestWorld world;
  TimeRewindController* controller = nullptr;
  testing_support::RewindButton rewindButton;
  int triggered = 0;
  int ended = 0;

  void SetUp() override {
    Globals::gRewindUsage = 0;  // the statistics component would reset it at level start
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    Bus::AddEvent(Events::EVENT_TIME_REWIND_TRIGGERED,
                  [this](engine::SceneObject*, const Varnhal::ThirdPersonSystem::EventParam&) { ++triggered; });
    Bus::AddEvent(Events::EVENT_TIME_REWIND_ENDED,
                  [this](engine::SceneObject*, const Varnhal::ThirdPersonSystem::EventParam&) { ++ended; });
  }

  engine::Scene& scene() { return world.scene(); }

  template <class T = ProbeRewindable>
  T& AddRewindable(const std::string& name, const glm::vec3& position = glm::vec3(0.0f),
                   engine::Transform* parent = nullptr) {
    engine::SceneObject& o = scene().CreateObject(name, parent);
    o.transform().SetPosition(position);
    return o.AddComponent<T>();
  }

  // The controller comes last in scene order, so it samples what every other object did this frame.
  TimeRewindController& AddController(float timelineLength, float recordInterval, float rewindSpeed) {
    engine::SceneObject& o = scene().CreateObject("RewindController");
    auto c = std::make_unique<TimeRewindController>();
    c->timelineLength = timelineLength;
    c->recordInterval = recordInterval;
    c->rewindSpeed = rewindSpeed;
    controller = &static_cast<TimeRewindController&>(o.AddComponent(std::move(c)));
    rewindButton.Attach(*controller);
    return *controller;
  }

  void SetGameState(EGameState state) {
    Bus::ExecuteEvent(Events::GAME_CONTROLLER_STATE_CHANGED, nullptr, Varnhal::ThirdPersonSystem::EventParam(state));
  }

  // One frame for the controller to start, then the game runs: the next frame is the first
  // enabled one.
  void StartRunning() {
    world.Step();
    SetGameState(EGameState::RUNNING);
  }

  // The button goes down (or up) during the next frame only, as a device reports it.
  void Press() { rewindButton.Press(world); }
  void Release() { rewindButton.Release(world); }
  size_t samples() const { return controller->timeline().size(); }
};

}  // namespace rewind_test
