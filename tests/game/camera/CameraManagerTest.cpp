// The camera manager in level_1: a death lets go of the character, a rewind past it follows
// again with the brain off while the recorded path plays, and a revive takes the character back.
#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/StateDrivenCamera.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "game/camera/CameraManager.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/LevelWorld.h"
#include "support/RewindButton.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

// Runs against the real level_1 with a rewind button attached to its controller. The failing
// asserts in SetUp keep a test body from running, so the tests use manager and its targets without
// checking them again.
class CameraManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the level loads, so the rewind is already enabled when its objects start.
    engine::Preferences::SetInt("TIME_REWIND_ENABLED", 1);
    world.Load("level_1");
    rewind.Attach(*world.scene().FindObjectOfType<TimeRewindController>());
    manager = world.scene().FindObjectOfType<CameraManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->m_StateDrivenCamera, nullptr);
    ASSERT_NE(manager->m_TrackTransform, nullptr);
    world.Step();
  }
  // Null means the camera has let go of the character.
  engine::Transform* follow() const { return manager->m_StateDrivenCamera->m_Follow.get(); }
  bool brainOn() const { return manager->brain->enabled(); }

  LevelWorld world;
  testing_support::RewindButton rewind;
  CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, ADeathLetsGoAndARewindPastItFollowsAgain) {
  engine::Transform* track = manager->m_TrackTransform.get();
  EXPECT_EQ(follow(), track);
  world.StepSeconds(1.0);
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DEATH_IMPACT);
  // Checked with no frame in between: the manager reacts while the event is being executed.
  EXPECT_EQ(follow(), nullptr);
  EXPECT_EQ(manager->GetState(), 1);
  world.StepSeconds(1.0);
  rewind.Press(world);
  EXPECT_FALSE(brainOn()) << "the recorded path drives the camera";
  // Rewinds for longer than the 1.0 second since the death, so that playback passes the death and
  // reaches samples where the state was still 0.
  world.StepSeconds(1.6);
  EXPECT_EQ(manager->GetState(), 0);
  EXPECT_EQ(follow(), track) << "the sample before the death follows the character";
  // The brain stays off while the button is held, even after the follow target is back, and only
  // the release turns it on.
  rewind.Release(world);
  EXPECT_TRUE(brainOn());
}

TEST_F(CameraManagerTest, ARewindWithoutADeathOnlyTogglesTheBrain) {
  world.StepSeconds(1.0);
  rewind.Press(world);
  EXPECT_FALSE(brainOn());
  world.StepSeconds(0.5);
  // No death was recorded, so the state and the follow target must come through the rewind
  // unchanged.
  EXPECT_EQ(manager->GetState(), 0);
  rewind.Release(world);
  EXPECT_TRUE(brainOn());
  EXPECT_EQ(follow(), manager->m_TrackTransform.get());
}

TEST_F(CameraManagerTest, RestartAndReviveTakeTheCharacterBack) {
  // Both events run in the same level. The death at the start of each pass puts the camera back in
  // the released state, and the assert confirms it, so the second event can't pass on the first
  // one's result.
  for (const std::string* event :
       {&EventsRegister::ON_RESTART_LEVEL, &EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION}) {
    SCOPED_TRACE(*event);
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DEATH_IMPACT);
    ASSERT_EQ(follow(), nullptr);
    GlobalEvents::ExecuteEvent(*event);
    EXPECT_EQ(follow(), manager->m_TrackTransform.get());
    EXPECT_EQ(manager->GetState(), 0);
  }
}

}  // namespace
