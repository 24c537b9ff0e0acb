/*
 * Runs a headless world frame by frame and checks which virtual camera the brain puts on the main
 * camera, and how the picture moves from one to the next. Tests change priorities, enabled flags
 * or targets, then step the world, since the brain picks and blends only during a step. The
 * fixture's two cameras stand ten units apart on x, so the main camera's x reads directly as blend
 * progress. The last two tests use a rig of their own to check following, aiming and warps.
 */
#include <gtest/gtest.h>

#include "CameraRig.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/VirtualCamera.h"

namespace {

using engine::CameraBlendStyle;
using engine::VirtualCamera;
using testing_support::CameraRig;

class CameraBrainTest : public ::testing::Test {
 protected:
  // B is added after A, so B counts as the later enabled of the two when priorities tie.
  CameraBrainTest() : a(rig.Add<VirtualCamera>("A", {0, 0, 0})), b(rig.Add<VirtualCamera>("B", {10, 0, 0})) {
    a.m_FieldOfView = 40;
    b.m_Priority = 20;
    rig.brain.m_DefaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
  }
  float x() const { return rig.cameraPosition().x; }
  // Must stay declared before the references, because members are built in declaration order and
  // both cameras are created inside the rig.
  CameraRig rig;
  VirtualCamera& a;
  VirtualCamera& b;
};

TEST_F(CameraBrainTest, TheHighestPriorityIsLiveAndTheFirstFrameIsACut) {
  rig.world.Step();
  EXPECT_EQ(rig.brain.ActiveVirtualCamera(), &b);
  EXPECT_FALSE(rig.brain.IsBlending());
  EXPECT_FLOAT_EQ(x(), 10);
  EXPECT_TRUE(b.IsLive());
  EXPECT_FALSE(a.IsLive());
}

// The ease curve is 3t² - 2t³. At a quarter of the time that is 0.15625, so x has gone from 10 to
// 10 - 1.5625 = 8.4375, where a linear blend is at 7.5.
TEST_F(CameraBrainTest, AChangeOfPriorityBlendsAlongTheBlendCurve) {
  struct Case {
    CameraBlendStyle style;
    float time;
    double after;
    float x;
  } cases[] = {
      {CameraBlendStyle::EaseInOut, 1.0f, 0.5, 5.0f},  // halfway at half time
      {CameraBlendStyle::EaseInOut, 1.0f, 0.25, 8.4375f}, {CameraBlendStyle::Linear, 1.0f, 0.25, 7.5f},
      {CameraBlendStyle::EaseInOut, 1.0f, 1.0, 0.0f},     {CameraBlendStyle::Cut, 1.0f, 1.0 / 60, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    a.m_Priority = 10;
    // A cut puts B fully on screen in one frame, so no case inherits a blend from the one before.
    rig.brain.m_DefaultBlend = {CameraBlendStyle::Cut, 0};
    rig.world.Step();
    ASSERT_FLOAT_EQ(x(), 10);
    rig.brain.m_DefaultBlend = {c.style, c.time};
    a.m_Priority = 30;
    rig.world.StepSeconds(c.after);
    EXPECT_NEAR(x(), c.x, 1e-3f);
    EXPECT_EQ(rig.brain.ActiveVirtualCamera(), &a);
    // An expected x of 0 means A has fully arrived, so it doubles as the sign that the blend is
    // over.
    EXPECT_EQ(rig.brain.IsBlending(), c.x != 0.0f);
    if (rig.brain.IsBlending()) {
      EXPECT_TRUE(b.IsLive());  // both cameras are live while blending
    }
    a.m_Priority = 10;
    rig.brain.m_DefaultBlend = {CameraBlendStyle::Cut, 0};
    rig.world.Step();
  }
  // The lens blends with the pose.
  rig.brain.m_DefaultBlend = {CameraBlendStyle::Linear, 1.0f};
  a.m_Priority = 30;
  rig.world.StepSeconds(0.5);
  // Halfway between B's 60 degrees, left at its default, and A's 40.
  EXPECT_NEAR(rig.main.GetComponent<engine::Camera>()->fieldOfView, 50.0f, 1e-3f);
}

TEST_F(CameraBrainTest, AmongEqualPrioritiesTheCameraEnabledLastWins) {
  a.m_Priority = 20;
  rig.world.Step();
  EXPECT_EQ(rig.brain.ActiveVirtualCamera(), &b);
  // Switching off and on renews A's place in the enabling order, even with no frame in between.
  a.SetEnabled(false);
  a.SetEnabled(true);
  rig.world.Step();
  EXPECT_EQ(rig.brain.ActiveVirtualCamera(), &a);
  b.object().SetActive(false);  // gone: the other takes over
  // Priority 1 is far below B's 20, so A can only win if an inactive object is left out of the
  // choice.
  a.m_Priority = 1;
  rig.world.StepSeconds(1.1);
  EXPECT_EQ(rig.brain.ActiveVirtualCamera(), &a);
  EXPECT_FLOAT_EQ(x(), 0);
}

TEST_F(CameraBrainTest, ASwitchInTheMiddleOfABlendStartsFromWhatIsOnScreen) {
  rig.brain.m_DefaultBlend = {CameraBlendStyle::Linear, 1.0f};
  rig.world.Step();
  a.m_Priority = 30;
  rig.world.StepSeconds(0.5);
  ASSERT_NEAR(x(), 5, 1e-3f);
  a.m_Priority = 10;  // back to B, from halfway
  rig.world.Step();
  // The new blend covers the 5 units left in a full second, and its first frame already advances
  // it by 1/60.
  EXPECT_NEAR(x(), 5 + 5.0f / 60, 1e-3f);
  rig.world.StepSeconds(1.0);
  EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(CameraBrainTest, SwitchedOffTheBrainLeavesCameraAndRigAloneAndSwitchedOnItBlendsBack) {
  auto& orbit = rig.Add<engine::FreeLookCamera>("Orbit");
  // Below A and B, so the orbit is never the live camera and only its axis is watched.
  orbit.m_Priority = 1;
  orbit.SetFollow(&rig.target.transform());
  rig.world.Step();
  rig.brain.SetEnabled(false);
  rig.main.transform().SetPosition({0, 50, 0});  // someone else drives the camera now
  orbit.m_XAxis.m_InputAxisValue = 1;
  b.transform().SetPosition({20, 0, 0});
  rig.world.StepSeconds(1.0);
  EXPECT_EQ(rig.cameraPosition(), glm::vec3(0, 50, 0));
  EXPECT_EQ(orbit.m_XAxis.Value, 0.0f);  // virtual cameras hold still with no brain

  rig.brain.SetEnabled(true);
  rig.world.Step();
  // One frame into a one-second ease the weight is about 0.0008, which moves y by some 0.04 of its
  // 50 units.
  EXPECT_NEAR(rig.cameraPosition().y, 50, 0.1f);  // no jump: the blend starts where the camera was
  EXPECT_TRUE(rig.brain.IsBlending());
  rig.world.StepSeconds(1.0);
  EXPECT_EQ(rig.cameraPosition(), glm::vec3(20, 0, 0));
}

TEST(VirtualCameraTest, FollowsAtItsOffsetWithDampingAndAimsAtItsTarget) {
  CameraRig rig;
  auto& cam = rig.Add<VirtualCamera>("Chase");
  cam.SetFollow(&rig.target.transform());
  cam.SetLookAt(&rig.target.transform());
  cam.m_FollowOffset = {0, 2, -6};
  cam.m_Damping = {0.5f, 0.5f, 0.5f};
  cam.m_AimDamping = 0;
  rig.target.transform().SetEulerAngles({0, 90, 0});  // facing +x: the offset turns with it
  rig.world.Step();
  // The first frame takes the goal undamped: turned to face +x, the offset (0, 2, -6) becomes (-6,
  // 2, 0).
  EXPECT_NEAR(rig.cameraPosition().x, -6, 1e-3f);
  EXPECT_NEAR(rig.cameraPosition().y, 2, 1e-3f);
  rig.target.transform().SetPosition({10, 0, 0});
  rig.world.Step();
  EXPECT_LT(rig.cameraPosition().x, 0);  // lagging behind
  EXPECT_NEAR(glm::dot(rig.main.transform().forward(), glm::normalize(glm::vec3(10, 0, 0) - rig.cameraPosition())), 1,
              1e-4f);
  rig.world.StepSeconds(0.5);
  // The goal is now -6 + 10 = 4. One percent of the 10 unit gap is 0.1, within the tolerance.
  EXPECT_NEAR(rig.cameraPosition().x, 4, 0.16f);  // 99% of the way after the damping time
  rig.world.StepSeconds(0.5);
  EXPECT_NEAR(rig.cameraPosition().x, 4, 1e-3f);
}

TEST(VirtualCameraTest, AWarpMovesItWithItsFollowTargetAndSnapsItsAimToItsLookAtTarget) {
  CameraRig rig;
  auto& cam = rig.Add<VirtualCamera>("Chase");
  auto& look = rig.world.scene().CreateObject("Look");
  look.transform().SetPosition({0, 0, 10});
  cam.SetFollow(&rig.target.transform());
  cam.SetLookAt(&look.transform());
  cam.m_BindingMode = engine::CameraBindingMode::WorldSpace;
  // With this much damping an ordinary turn would still lag after one frame, so an exact aim
  // proves the snap.
  cam.m_AimDamping = 2.0f;
  rig.world.Step();
  const glm::vec3 before = rig.cameraPosition();
  const glm::vec3 delta{0, 0, -40};
  rig.target.transform().SetPosition(delta);
  cam.OnTargetObjectWarped(&rig.target.transform(), delta);
  look.transform().SetPosition({30, 0, 10});
  cam.OnTargetObjectWarped(&look.transform(), {30, 0, 0});
  rig.world.Step();
  EXPECT_NEAR(glm::distance(rig.cameraPosition(), before + delta), 0, 1e-3f);
  const glm::vec3 toLook = glm::normalize(look.transform().position() - rig.cameraPosition());
  EXPECT_NEAR(glm::dot(rig.main.transform().forward(), toLook), 1, 1e-4f);
  // Warping something else is not this camera's business.
  cam.OnTargetObjectWarped(&rig.main.transform(), {5, 5, 5});
  rig.world.Step();
  EXPECT_NEAR(glm::distance(rig.cameraPosition(), before + delta), 0, 1e-3f);
}

}  // namespace
