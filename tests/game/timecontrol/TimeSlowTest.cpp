/*
 * Checks the slow-motion switch in a small scene built from JSON text, with key presses sent
 * through an input test world. A press travels from the input to the controller. The tests then
 * read the results: the controller's flag, the global time scale, the world's gravity, the
 * listening body's constraints, the effect's state and two event counters. Tests call Load before
 * PressY, because Load builds the scene and fills the fixture's pointers.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "support/InputTestWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/PostProcessVolume.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/InverseGravityEffect.h"
#include "game/timecontrol/TimeEffect.h"
#include "game/timecontrol/TimeSlowController.h"
#include "game/timecontrol/TimeSlowListener.h"

namespace {

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

// The level text sets no gravity, so this is the value expected before slow motion and again after
// it.
const glm::vec3 kEarthGravity{0.0f, -9.81f, 0.0f};

// Two bodies high above a floor, one listening to slow motion; the slow-motion switch with its
// effect; and the character's input, either before or after the switch in scene order (which
// decides whether the key Y and the slow button report one press in the same frame or one apart).
std::string Level(bool inputFirst) {
  // The switch names this object by its id "player". The text is spliced in exactly once, and its
  // comma goes after it or before it depending on the place, so the JSON stays valid both ways.
  const std::string player =
      R"({"id": "player", "name": "Player", "tag": "Player", "components": [{"type": "InputManager"}]})";
  return std::string(R"({"objects": [
  {"name": "Events", "components": [{"type": "GlobalEvents"}]},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},)") +
         (inputFirst ? player + "," : "") + R"(
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Listening", "position": [0, 20, 0],
   "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}, {"type": "TimeSlowListener"}]},
  {"name": "Plain", "position": [5, 20, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"},
   {"type": "InverseGravityEffect", "m_UpWardSpeed": 3, "m_RotationSpeed": 90, "rotationAxis": [1, 0, 0]}]},
  {"id": "slowFx", "name": "SlowEffect", "active": false,
   "components": [{"type": "PostProcessVolume", "look": "slowmotion"}, {"type": "AudioSource"},
                  {"type": "TimeEffect", "speed": 4, "clipsToPlay": ["slow_start", "slow_loop", "slow_end"]}]},
  {"name": "TimeSlow", "components": [{"type": "TimeSlowController", "m_InputManager": "player",
                                       "_effect": "slowFx", "m_TimeSlowScale": 0.25}]})" +
         (inputFirst ? "" : "," + player) + "]}";
}

class TimeSlowTest : public ::testing::Test {
 protected:
  // May run more than once in a test. The pointers belong to the loaded scene, so each load looks
  // them up again.
  void Load(bool inputFirst) {
    world.LoadText(Level(inputFirst));
    // A test that loads twice registers these handlers twice. Its expected count of one therefore
    // also relies on the first scene's handlers being gone after the second load.
    GlobalEvents::AddEvent(EventsRegister::EVENT_TIME_SLOW_TRIGGERED,
                           [this](engine::SceneObject*, const EventParam&) { ++triggered; });
    GlobalEvents::AddEvent(EventsRegister::EVENT_TIME_SLOW_ENDED,
                           [this](engine::SceneObject*, const EventParam&) { ++ended; });
    controller = world.scene().FindObjectOfType<TimeSlowController>();
    listening = world.scene().Find("Listening")->GetComponent<engine::Rigidbody>();
    plain = world.scene().Find("Plain")->GetComponent<engine::Rigidbody>();
    world.Step();
  }
  // The key Y goes down for one frame and comes up, then a few frames pass.
  void PressY() {
    // The key is held for a single step. The three steps after release leave room for a report
    // that arrives a frame late, so a double toggle would show in the counters.
    world.input->KeyDown("Y");
    world.Step();
    world.input->KeyUp("Y");
    world.Step(3);
  }

  testing_support::InputTestWorld world;
  TimeSlowController* controller = nullptr;
  engine::Rigidbody* listening = nullptr;
  engine::Rigidbody* plain = nullptr;
  int triggered = 0;
  int ended = 0;
};

TEST_F(TimeSlowTest, TheSlowKeyTogglesSlowMotionTheWorldsGravityAndTheListenersBody) {
  Load(true);
  ASSERT_NE(controller, nullptr);
  TimeEffect* effect = controller->effect();
  ASSERT_NE(effect, nullptr);
  // Both bodies need to pick up some falling speed before gravity goes. With steps of 1/60 s, 20
  // of them give about 3.3 units per second.
  world.Step(20);
  EXPECT_EQ(engine::Physics::gravity(), kEarthGravity);

  PressY();
  EXPECT_TRUE(controller->m_Active);
  EXPECT_EQ(triggered, 1);
  EXPECT_FLOAT_EQ(Globals::timeSlowScale, 0.25f);
  EXPECT_TRUE(effect->object().activeSelf());
  EXPECT_NE(effect->currentState, ETimeEffectState::NOT_ACTIVE);
  EXPECT_EQ(engine::Physics::gravity(), glm::vec3(0.0f));
  EXPECT_EQ(listening->constraints(), engine::RigidbodyConstraints::FreezePosition);
  // The listener holds still; the other body drifts on at the speed it had, with no gravity.
  const glm::vec3 held = listening->position();
  const glm::vec3 drift = plain->velocity();
  // Without real speed here, the drift check below would also pass for a body that had simply
  // stopped.
  ASSERT_LT(drift.y, -1.0f);
  world.Step(30);
  EXPECT_NEAR(glm::distance(listening->position(), held), 0.0f, 1e-3f);
  // With steps of 1/60 s, a single step of normal gravity changes the speed by about 0.16, well
  // over this tolerance.
  EXPECT_NEAR(plain->velocity().y, drift.y, 0.05f);
  EXPECT_EQ(effect->currentState, ETimeEffectState::ACTIVE);

  PressY();
  EXPECT_FALSE(controller->m_Active);
  EXPECT_EQ(ended, 1);
  EXPECT_FLOAT_EQ(Globals::timeSlowScale, 1.0f);
  EXPECT_EQ(engine::Physics::gravity(), kEarthGravity);
  EXPECT_EQ(listening->constraints(), engine::RigidbodyConstraints::None);
  // The body restarts from rest, so it gets a few steps to fall a measurable distance.
  world.Step(10);
  EXPECT_LT(listening->position().y, held.y - 0.1f) << "falls again";
  // The effect winds down after the switch is already off, and its object stays active until it is
  // done.
  world.Step(60);
  EXPECT_EQ(effect->currentState, ETimeEffectState::NOT_ACTIVE);
  EXPECT_FALSE(effect->object().activeSelf());
  EXPECT_EQ(triggered, 1);
}

TEST_F(TimeSlowTest, OnePressOfTheKeyAndTheSlowButtonTogetherSwitchesOnce) {
  for (bool inputFirst : {true, false}) {
    SCOPED_TRACE(inputFirst ? "input before the switch" : "input after the switch");
    // The fixture lives through both rounds, so the first round's counts have to be cleared.
    triggered = ended = 0;
    Load(inputFirst);
    PressY();
    EXPECT_TRUE(controller->m_Active);
    EXPECT_EQ(triggered, 1);
    // A second toggle from the same press would switch slow motion off again and raise this to
    // one.
    EXPECT_EQ(ended, 0);
  }
}

TEST_F(TimeSlowTest, AListenerThatStartsDuringSlowMotionGivesTheWorldItsGravityBackAfterIt) {
  Load(true);
  PressY();
  ASSERT_EQ(engine::Physics::gravity(), glm::vec3(0.0f));
  // Gravity is already zero when this listener is created. If it kept the gravity it found at its
  // start, it would later restore zero and leave the world weightless.
  engine::SceneObject& late = world.scene().CreateObject("Late");
  late.transform().SetPosition({-5, 20, 0});
  late.AddComponent<engine::BoxCollider>();
  auto& body = late.AddComponent<engine::Rigidbody>();
  auto& listener = late.AddComponent<TimeSlowListener>();
  world.Step(5);
  EXPECT_TRUE(listener.isSlow);
  EXPECT_EQ(body.constraints(), engine::RigidbodyConstraints::FreezePosition);
  PressY();
  EXPECT_EQ(listener.m_OriginalGravity, kEarthGravity);
  EXPECT_EQ(engine::Physics::gravity(), kEarthGravity);
}

TEST_F(TimeSlowTest, InverseGravityEffectIsDataThatLeavesGravityAlone) {
  Load(true);
  auto* settings = plain->GetComponent<InverseGravityEffect>();
  ASSERT_NE(settings, nullptr);
  EXPECT_FLOAT_EQ(settings->m_UpWardSpeed, 3.0f);
  EXPECT_FLOAT_EQ(settings->m_RotationSpeed, 90.0f);
  EXPECT_EQ(settings->rotationAxis, glm::vec3(1, 0, 0));
  world.Step(30);
  EXPECT_EQ(engine::Physics::gravity(), kEarthGravity);
  // Both bodies start at height 20, so equal heights mean the settings added no lift.
  EXPECT_NEAR(plain->position().y, listening->position().y, 1e-3f) << "it falls like the body beside it";
  // Rules out two bodies that match only because neither moved: 30 steps of 1/60 s drop them about
  // 1.2 units.
  EXPECT_LT(plain->position().y, 19.0f);
}

}  // namespace
