/*
 * Runs a real InputManager in a small scene, feeds it scripted sticks, keys, buttons and raw
 * events, and checks what it publishes. Device state set on the test world reaches the manager
 * only when the world steps, so a test sets input, steps, then reads. Raw axes come out in Move,
 * and RelativeInput is the same input turned by the main camera's heading. Buttons come out as
 * records whose pressed and released flags last one frame. The last test builds its own world,
 * because it needs a scene with no camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/input/AxisInputReceiver.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "support/InputTestWorld.h"
#include "game/character/input/InputManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "support/LogExpectations.h"

namespace {

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;
using Varnhal::ThirdPersonSystem::InputButton;
using Varnhal::ThirdPersonSystem::InputManager;
using Varnhal::ThirdPersonSystem::InputReference;

// A free-look camera stand-in: keeps the look values it was given.
class LookReceiverProbe : public engine::Component, public engine::AxisInputReceiver {
 public:
  glm::vec2 got{0.0f, 0.0f};
  int calls = 0;
  void SetAxisInputValues(float h, float v) override {
    got = {h, v};
    ++calls;
  }
};
// The level text creates this component by its type name, so the registered name and the "type"
// string in the level must stay equal.
ENGINE_REGISTER_COMPONENT(LookReceiverProbe);

const char* kInputManagerLevel = R"({"objects": [
  {"id": "bus", "name": "Events", "components": [{"type": "GlobalEvents"}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -6], "components": [{"type": "Camera"}]},
  {"name": "Look", "components": [{"type": "LookReceiverProbe"}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "InputManager"}]}]})";

class InputManagerTest : public ::testing::Test {
 protected:
  // The pointers can be looked up only after the level is loaded. The closing step runs the
  // manager's first frame before a test body starts, and the cursor test relies on that frame
  // having freed the cursor.
  void SetUp() override {
    world.LoadText(kInputManagerLevel);
    input = world.scene().Find("Player")->GetComponent<InputManager>();
    camera = &world.scene().Find("Main Camera")->transform();
    world.Step();
  }
  // Enough frames for a few fixed steps and for keys to reach full deflection.
  void Settle() { world.Step(30); }

  // The two pointers below are borrowed from this world's scene. A new fixture is built for each
  // test, so no input or camera angle carries over.
  testing_support::InputTestWorld world;
  InputManager* input = nullptr;
  engine::Transform* camera = nullptr;
};

void ExpectVec(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The heading comes from the camera's forward flattened onto the ground and brought back to length
// 1. At 30 degrees of pitch the flattened forward is only cos 30 = 0.87 long, yet full stick still
// gives 1. At 90 degrees nothing is left of it, so (1, 1) yields just the sideways (1, 0, 0).
TEST_F(InputManagerTest, MovementIsRelativeToTheCameraOnTheGround) {
  struct Case {
    glm::vec3 cameraEuler;  // pitch, yaw, roll in degrees
    float h, v;
    glm::vec3 relative;
  };
  // Each ground component of a unit vector at 45 degrees, about 0.707. Pulling back with the
  // camera at that yaw gives (-r, 0, -r).
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {{0, 0, 0}, 0, 1, {0, 0, 1}},   {{0, 0, 0}, 1, 0, {1, 0, 0}},
      {{0, 0, 0}, 1, 1, {1, 0, 1}},   // length sqrt(2): the character system shortens it
      {{0, 90, 0}, 0, 1, {1, 0, 0}},  // camera turned right: forward is world right
      {{0, 90, 0}, 1, 0, {0, 0, -1}}, {{0, 45, 0}, 0, -1, {-r, 0, -r}},
      {{30, 0, 0}, 0, 1, {0, 0, 1}},  // a tilted camera still moves along the ground, at full length
      {{90, 0, 0}, 1, 1, {1, 0, 0}},  // looking straight down: only sideways input moves
  };
  for (const Case& c : cases) {
    camera->SetEulerAngles(c.cameraEuler);
    // The cases share one scene, so both axes are written each time, zeros included; otherwise the
    // previous case's value would still be held.
    world.input->SetAxis("Horizontal", c.h);  // a stick: the value is taken as it stands
    world.input->SetAxis("Vertical", c.v);
    world.Step(3);
    std::string what = "camera " + std::to_string(c.cameraEuler.x) + "/" + std::to_string(c.cameraEuler.y) + " input " +
                       std::to_string(c.h) + "," + std::to_string(c.v);
    ExpectVec(input->Move(), {c.h, c.v, 0}, what);
    ExpectVec(input->RelativeInput(), c.relative, what);
  }
}

TEST_F(InputManagerTest, KeyboardMovementRampsUpToFullAndBack) {
  camera->SetEulerAngles({0, 90, 0});
  world.input->KeyDown("W");
  world.Step(6);
  float partway = input->Move().y;
  EXPECT_GT(partway, 0.0f);
  EXPECT_LT(partway, 1.0f);
  Settle();
  ExpectVec(input->RelativeInput(), {1, 0, 0}, "W held with the camera turned right");
  world.input->KeyUp("W");
  Settle();
  ExpectVec(input->RelativeInput(), {0, 0, 0}, "released");
}

TEST_F(InputManagerTest, DisablingInputStopsMovementButNotTheButtons) {
  world.input->SetAxis("Vertical", 1.0f);
  world.Step(3);
  // Movement has to be under way first, or the zero expected after disabling would prove nothing.
  ASSERT_GT(glm::length(input->RelativeInput()), 0.5f);

  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
  world.input->Press("Jump");
  // Checked after a single frame, since WasPressed is gone on the next one.
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasPressed);
  world.Step(3);
  ExpectVec(input->RelativeInput(), {0, 0, 0}, "disabled while the stick is held");
  EXPECT_EQ(input->Move().y, 1.0f);  // kept, only not applied

  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  world.Step(3);
  ExpectVec(input->RelativeInput(), {0, 0, 1}, "enabled again");
}

TEST_F(InputManagerTest, ButtonRecordsFollowTheirNamedButtons) {
  world.input->Press("Jump");
  world.input->KeyDown("T");  // the rewind button's key
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasPressed && input->jumpButton.IsPressed && !input->jumpButton.WasReleased);
  EXPECT_TRUE(input->timeRewindButton.WasPressed);
  world.Step();
  EXPECT_FALSE(input->jumpButton.WasPressed);
  EXPECT_TRUE(input->jumpButton.IsPressed);
  world.input->Release("Jump");
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasReleased && !input->jumpButton.IsPressed);
  world.Step();
  EXPECT_FALSE(input->jumpButton.WasReleased);

  // The extra actions have no input name: never polled, so only a direct write changes them.
  engine::LogCapture log;
  input->action01.SetButtonState(true, false, true);
  // Two frames on, WasPressed is still set; a polled record would have dropped it after one.
  world.Step(2);
  EXPECT_TRUE(input->action01.WasPressed && input->action01.IsPressed);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

// Records are compared by address, so callers get the manager's own record and not a copy.
// Reference 10 gives null, which a caller has to check for, while the values outside the range, 16
// and -1, fall back to the walk button.
TEST_F(InputManagerTest, EachReferenceGivesItsRecord) {
  struct Case {
    int reference;
    InputButton* record;
  };
  const Case cases[] = {
      {0, &input->jumpButton},
      {1, &input->rollButton},
      {2, &input->walkButton},
      {3, &input->timeSlowButton},
      {4, &input->timeRewindButton},
      {5, &input->dropButton},
      {6, &input->interactButton},
      {7, &input->toggleWeaponButton},
      {8, &input->rightWeaponButton},
      {9, &input->leftWeaponButton},
      {10, nullptr},
      {11, &input->fireButton},
      {12, &input->reloadButton},
      {13, &input->action01},
      {14, &input->action02},
      {15, &input->action03},
      {16, &input->walkButton},
      {-1, &input->walkButton},
  };
  for (const Case& c : cases)
    EXPECT_EQ(input->GetInputReference(static_cast<InputReference>(c.reference)), c.record) << c.reference;
  EXPECT_EQ(input->jumpButton.InputName, "Jump");
  EXPECT_EQ(input->timeSlowButton.InputName, "TimeSlow");
}

TEST_F(InputManagerTest, ManualModeLeavesRecordsAndMovementToTheTouchControls) {
  input->manualUpdate = true;
  world.input->Press("Jump");
  world.input->SetAxis("Horizontal", 1.0f);
  // The stick's 1.0 set above must not show up in Move's x. With the camera at yaw 0, the 0.5 in y
  // becomes 0.5 along world z.
  input->SetMove({0.0f, 0.5f, 7.0f});  // written as a 3-vector; z is dropped
  world.Step(3);
  EXPECT_FALSE(input->jumpButton.WasPressed || input->jumpButton.IsPressed);
  ExpectVec(input->Move(), {0, 0.5f, 0}, "move");
  ExpectVec(input->RelativeInput(), {0, 0, 0.5f}, "relative");

  input->jumpButton.SetButtonState(true, false, true);
  world.Step();
  // The device's own press is four frames old by now, so polling would have written false here.
  EXPECT_TRUE(input->jumpButton.WasPressed);  // not overwritten by polling
}

TEST_F(InputManagerTest, FreeLookCamerasGetTheLookInputWhileTheyLive) {
  auto* probe = world.scene().Find("Look")->GetComponent<LookReceiverProbe>();
  ASSERT_EQ(input->m_FreeLookCameras.size(), 1u);
  world.input->SetAxis("Mouse X", 0.3f);
  world.input->SetAxis("Mouse Y", -0.2f);
  world.Step(3);
  EXPECT_EQ(probe->got, glm::vec2(0.3f, -0.2f));
  EXPECT_EQ(input->ScrollView(), glm::vec2(0.3f, -0.2f));

  world.scene().Destroy(probe->object());
  world.Step(2);  // a destroyed camera is skipped, not called
  // The dead camera's entry stays in the list, so code that walks the list must check each entry
  // before using it.
  EXPECT_EQ(input->m_FreeLookCameras.size(), 1u);
}

TEST_F(InputManagerTest, AClickCapturesTheCursorAgainAndEscapeFreesIt) {
  // Creation captured the cursor; with m_HideCursor clear the first frame freed it.
  EXPECT_FALSE(engine::Input::cursorLocked());
  EXPECT_TRUE(engine::Input::cursorVisible());

  engine::RawInput click;
  click.kind = engine::RawInput::Kind::MouseButton;
  click.code = 0;
  click.down = true;
  engine::InputState::Get().Push(click);
  int frames = 0;
  // The cap of 30 frames makes a capture that never comes fail the checks below instead of looping
  // forever.
  while (!engine::Input::cursorLocked() && frames < 30) {
    world.Step();
    ++frames;
  }
  // Captured again about 0.1 s (six frames) after the click.
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
  EXPECT_FALSE(engine::Input::cursorVisible());

  world.input->KeyDown("Escape");
  world.Step(2);  // the frame hook handles the cursor before it looks at the keys
  EXPECT_FALSE(engine::Input::cursorLocked());
  EXPECT_TRUE(engine::Input::cursorVisible());
}

// The error is logged while the level loads, so the log capture and the expected error must both
// exist before LoadText. Move still reports the stick, but with no camera to turn it by,
// RelativeInput stays exactly zero.
TEST(InputManagerNoCameraTest, AMissingCameraIsReportedAndNothingMoves) {
  testing_support::InputTestWorld world;
  engine::LogCapture log;
  testing_support::ExpectLoggedError noCamera("There is no Camera in the scene");
  world.LoadText(R"({"objects": [{"name": "Events", "components": [{"type": "GlobalEvents"}]},
                                 {"name": "Player", "components": [{"type": "InputManager"}]}]})");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "There is no Camera in the scene. Please add a camera!"));
  world.input->SetAxis("Vertical", 1.0f);
  world.Step(5);
  auto* input = world.scene().Find("Player")->GetComponent<InputManager>();
  EXPECT_EQ(input->Move().y, 1.0f);
  EXPECT_EQ(input->RelativeInput(), glm::vec3(0.0f));
}

}  // namespace
