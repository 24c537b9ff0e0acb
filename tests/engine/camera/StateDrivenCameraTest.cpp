/*
 * Checks a camera that owns child cameras and shows one of them according to the name of an
 * animation state. The fixture feeds that name from a string, so a test sets it, steps the world
 * and looks at the live child and at the main camera, which the brain drives from the parent's
 * result. The last test leaves the string out and reads the state from an animator.
 */
#include <gtest/gtest.h>

#include "CameraRig.h"
#include "engine/animation/Animator.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/StateDrivenCamera.h"
#include "engine/camera/VirtualCamera.h"

namespace {

using engine::StateDrivenCamera;
using engine::VirtualCamera;
using testing_support::CameraRig;

class StateDrivenCameraTest : public ::testing::Test {
 protected:
  // Each child stands at its own x, from 0 to 3, so the main camera's position tells which one is
  // shown. The children are parented to the rig camera's object, which is what makes them its
  // children.
  StateDrivenCameraTest()
      : rigCam(rig.Add<StateDrivenCamera>("Rig")),
        idle(rig.Add<VirtualCamera>("Idle", {0, 0, 0}, &rigCam.object())),
        air(rig.Add<VirtualCamera>("Air", {1, 0, 0}, &rigCam.object())),
        climb(rig.Add<VirtualCamera>("Climb", {2, 0, 0}, &rigCam.object())),
        hang(rig.Add<VirtualCamera>("Hang", {3, 0, 0}, &rigCam.object())) {
    idle.m_Priority = 20;  // the default: no instruction matches
    // The general Climb entry comes before the more specific one, so picking the hang camera for
    // its state shows that list order does not decide.
    rigCam.m_Instructions = {{"Air", &air}, {"Climb", &climb}, {"Climb.Hang Idle", &hang}};
    rigCam.m_DefaultBlend = {engine::CameraBlendStyle::Cut, 0};
    // Reads the string anew at each call, so assigning to it is enough to change the state for the
    // next frame.
    rigCam.stateSource = [this] { return state; };
  }
  CameraRig rig;
  StateDrivenCamera& rigCam;
  VirtualCamera& idle;
  VirtualCamera& air;
  VirtualCamera& climb;
  VirtualCamera& hang;
  std::string state;
};

// A name matches its own state and those below it after a dot: Air covers Air.Jump but not
// Airborne, which falls back to the default child.
TEST_F(StateDrivenCameraTest, TheAnimationStatePicksTheChild) {
  struct Case {
    const char* state;
    VirtualCamera* expected;
  } cases[] = {
      {"", &idle},         {"Grounded.Idle", &idle}, {"Air.Jump", &air},         {"Air", &air},
      {"Airborne", &idle}, {"Climb.Shimmy", &climb}, {"Climb.Hang Idle", &hang},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    state = c.state;
    rig.world.Step();
    EXPECT_EQ(rigCam.LiveChild(), c.expected);
    EXPECT_EQ(rig.cameraPosition(), c.expected->State().position);  // the brain shows it
    EXPECT_TRUE(c.expected->IsLive());
  }
  // Children are the rig's business: the brain never picks one directly.
  EXPECT_EQ(rig.brain.ActiveVirtualCamera(), &rigCam);
}

// The delay counts from the state change: at 0.4 s idle still shows, at 0.55 s air has taken over.
// Air goes live at about 0.5 s, so 0.9 s later it has been held for roughly 0.95 s and stays, and
// 0.15 s after that its one second is up.
TEST_F(StateDrivenCameraTest, APickWaitsItsActivationDelayAndHoldsItsMinimumDuration) {
  rigCam.m_Instructions[0].m_ActivateAfter = 0.5f;
  rigCam.m_Instructions[0].m_MinDuration = 1.0f;
  rig.world.Step();
  state = "Air.Jump";
  rig.world.StepSeconds(0.4);
  EXPECT_EQ(rigCam.LiveChild(), &idle);
  rig.world.StepSeconds(0.15);
  EXPECT_EQ(rigCam.LiveChild(), &air);
  state = "";
  rig.world.StepSeconds(0.9);
  EXPECT_EQ(rigCam.LiveChild(), &air);
  rig.world.StepSeconds(0.15);
  EXPECT_EQ(rigCam.LiveChild(), &idle);
}

TEST_F(StateDrivenCameraTest, ChildrenBlendByTheRigsDefaultBlend) {
  rigCam.m_DefaultBlend = {engine::CameraBlendStyle::Linear, 1.0f};
  // Settles on idle first, so that the state change below has a picture to blend from.
  rig.world.Step();
  state = "Climb.Hang Idle";
  rig.world.StepSeconds(0.5);
  EXPECT_TRUE(rigCam.IsBlending());
  // Halfway from idle at 0 to hang at 3.
  EXPECT_NEAR(rig.cameraPosition().x, 1.5f, 1e-3f);
  EXPECT_TRUE(idle.IsLive());
  rig.world.StepSeconds(0.6);
  EXPECT_FLOAT_EQ(rig.cameraPosition().x, 3.0f);
}

TEST_F(StateDrivenCameraTest, ChildrenShareTheRigsTargetsAndAWarpReachesThemAll) {
  auto& orbit = rig.Add<engine::FreeLookCamera>("Orbit", {}, &rigCam.object());
  // Above idle's 20, so the orbit becomes the default child while the state is empty.
  orbit.m_Priority = 50;
  // Slow damping makes a plain follow lag visibly, so arriving within one frame proves that the
  // warp got through.
  orbit.m_PositionDamping = 1.0f;
  rigCam.SetFollow(&rig.target.transform());
  rig.world.Step(2);
  ASSERT_EQ(rigCam.LiveChild(), &orbit);
  // The orbit was given no target of its own; it reports the parent's.
  EXPECT_EQ(orbit.Follow(), &rig.target.transform());

  const glm::vec3 before = rig.cameraPosition();
  const glm::vec3 delta{0, 0, 8};
  rig.target.transform().SetPosition(delta);
  // Sent to the parent alone, which has to pass it on to the orbit.
  rigCam.OnTargetObjectWarped(&rig.target.transform(), delta);
  rig.world.Step();
  EXPECT_NEAR(glm::distance(rig.cameraPosition(), before + delta), 0, 1e-3f);

  // With the rig's follow target cleared (the character died) the camera stays where it is.
  rigCam.SetFollow(nullptr);
  const glm::vec3 held = rig.cameraPosition();
  rig.target.transform().SetPosition({30, -20, 0});
  rig.world.StepSeconds(0.5);
  EXPECT_EQ(rig.cameraPosition(), held);
  rigCam.SetFollow(&rig.target.transform());
  rig.world.StepSeconds(2);
  EXPECT_NEAR(orbit.pivot().x, 30, 0.1f);
}

TEST(StateDrivenCameraAnimatorTest, WithoutACodeSourceTheStateComesFromTheTargetsAnimator) {
  CameraRig rig;
  auto& rigCam = rig.Add<StateDrivenCamera>("Rig");
  auto& idle = rig.Add<VirtualCamera>("Idle", {}, &rigCam.object());
  auto& air = rig.Add<VirtualCamera>("Air", {5, 0, 0}, &rigCam.object());
  // Both children keep the default priority, and the one added first serves as the default. The
  // brain settles such a tie the other way, for the camera enabled last.
  rigCam.m_Instructions = {{"Air", &air}};
  rigCam.m_AnimatedTarget = &rig.target;
  auto& animator = rig.target.AddComponent<engine::Animator>();
  animator.LoadGraph("character");
  animator.Play("Air.Falling", 0);
  rig.world.Step();
  EXPECT_EQ(rigCam.currentState(), "Air.Falling");
  EXPECT_EQ(rigCam.LiveChild(), &air);
  animator.Play("Grounded", 0);
  rig.world.Step();
  EXPECT_EQ(rigCam.LiveChild(), &idle);  // no instruction for the state: the default child
}

}  // namespace
