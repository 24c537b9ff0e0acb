#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "CameraRig.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneFile.h"

namespace {

using engine::FreeLookCamera;
using testing_support::CameraRig;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Position damping is off, so the camera stands exactly on its orbit after each step. Speeds of 90
// and 60 degrees per second give round angles for short runs.
class FreeLookCameraTest : public ::testing::Test {
 protected:
  FreeLookCameraTest() : orbit(rig.Add<FreeLookCamera>("FreeLook")) {
    orbit.SetFollow(&rig.target.transform());
    orbit.m_PositionDamping = 0;
    orbit.m_XAxis.m_MaxSpeed = 90;
    orbit.m_YAxis.m_MaxSpeed = 60;
  }
  // Worked out from the target here instead of asking the camera, so that the camera's own pivot
  // can be checked against it.
  glm::vec3 pivot() const { return rig.target.transform().position() + orbit.m_TargetOffset; }
  CameraRig rig;
  FreeLookCamera& orbit;
};

TEST_F(FreeLookCameraTest, AxisInputTurnsTheOrbitAndTheCameraKeepsLookingAtTheTarget) {
  rig.world.Step();
  // Heading 0, pitch 15: behind the target (-z) and above it.
  const glm::vec3 start = rig.cameraPosition();
  EXPECT_LT(start.z, pivot().z);
  EXPECT_GT(start.y, pivot().y);
  EXPECT_NEAR(glm::distance(start, pivot()), orbit.m_Radius, 1e-4f);

  orbit.m_XAxis.m_InputAxisValue = 1;  // what the input code writes each frame
  rig.world.StepSeconds(0.5);
  // 90 degrees per second for 0.5 s.
  EXPECT_NEAR(orbit.m_XAxis.Value, 45, 0.01);
  // Starts from a point straight behind at the orbit radius and turns it by pitch 15 and heading
  // 45, the angles the axes should now hold.
  const glm::vec3 expected = pivot() + engine::math::Euler(15, 45, 0) * (engine::math::kBack * orbit.m_Radius);
  ExpectNear(rig.cameraPosition(), expected);
  ExpectNear(rig.main.transform().forward(), glm::normalize(pivot() - expected));

  // Pushing up lowers the camera; the pitch stops at its limit.
  orbit.m_XAxis.m_InputAxisValue = 0;
  orbit.m_YAxis.m_InputAxisValue = 1;
  rig.world.StepSeconds(0.25);
  // The pitch started at 15 and 60 * 0.25 = 15 degrees have been taken off.
  EXPECT_NEAR(orbit.m_YAxis.Value, 0, 0.01);
  // Five seconds would cover 300 degrees, far more than the range, so the value has to stop
  // exactly at the minimum.
  rig.world.StepSeconds(5);
  EXPECT_EQ(orbit.m_YAxis.Value, orbit.m_YAxis.m_MinValue);
  // The heading wraps instead.
  orbit.m_YAxis.m_InputAxisValue = 0;
  orbit.m_XAxis.m_InputAxisValue = 1;
  rig.world.StepSeconds(2.0);
  EXPECT_NEAR(orbit.m_XAxis.Value, -135, 0.01);  // 45 + 180 = 225, wrapped
}

TEST_F(FreeLookCameraTest, AnInputTooLargeToIntegrateLeavesTheCameraWhereItWas) {
  rig.world.Step();
  orbit.m_XAxis.m_InputAxisValue = 1;
  rig.world.StepSeconds(0.5);
  const glm::vec3 before = rig.cameraPosition();
  const float heading = orbit.m_XAxis.Value;
  // What code may write (a touch drag scaled by a wild sensitivity): an infinite turn.
  for (float wild : {3.4e38f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    SCOPED_TRACE(wild);
    orbit.m_XAxis.m_InputAxisValue = wild;
    orbit.m_YAxis.m_InputAxisValue = wild;
    rig.world.Step(3);
    EXPECT_EQ(orbit.m_XAxis.Value, heading);
    EXPECT_TRUE(std::isfinite(orbit.m_YAxis.Value));
    EXPECT_TRUE(orbit.State().IsFinite());
    EXPECT_TRUE(engine::math::IsFinite(rig.cameraPosition()));
  }
  // A target that leaps from one end of a float's range to the other: the way there is infinite,
  // and the camera stays where it was rather than going nowhere.
  rig.target.transform().SetPosition({-3e38f, 0, 0});
  rig.world.Step();
  const glm::vec3 far = rig.main.transform().position();
  rig.target.transform().SetPosition({3e38f, 0, 0});
  rig.world.Step(3);
  EXPECT_EQ(rig.main.transform().position(), far);
  EXPECT_TRUE(orbit.State().IsFinite()) << "nothing infinite is kept for the frames after";
  // A sane input turns it again.
  rig.target.transform().SetPosition({0, 0, 0});
  orbit.m_XAxis.m_InputAxisValue = 1;
  orbit.m_YAxis.m_InputAxisValue = 0;
  rig.world.StepSeconds(0.5);
  EXPECT_NEAR(orbit.m_XAxis.Value, heading + 45, 0.01);
  EXPECT_NE(rig.cameraPosition(), before);
  EXPECT_NEAR(glm::distance(rig.cameraPosition(), pivot()), orbit.m_Radius, 1e-3f) << "back on its orbit";
}

TEST_F(FreeLookCameraTest, AWarpedTargetMovesTheCameraAtOnceWhereAFollowedOneLags) {
  orbit.m_PositionDamping = 1.0f;
  // Set up the same way but not told of the warp, so it shows how far damping alone brings a
  // camera in one frame.
  auto& lagging = rig.Add<FreeLookCamera>("Lagging");
  lagging.SetFollow(&rig.target.transform());
  lagging.m_PositionDamping = 1.0f;
  rig.world.Step(2);
  const glm::vec3 before = orbit.State().position;
  const glm::vec3 delta{10, 0, 3};
  rig.target.transform().SetPosition(rig.target.transform().position() + delta);
  orbit.OnTargetObjectWarped(&rig.target.transform(), delta);
  ExpectNear(orbit.State().position, before + delta);  // at once, even before the next frame
  rig.world.Step();
  ExpectNear(orbit.State().position, before + delta);
  ExpectNear(orbit.pivot(), pivot());
  // After one frame of damping the camera that was not told has covered less than half the way.
  EXPECT_LT(glm::distance(lagging.State().position, before), 0.5f * glm::length(delta));

  // A warp of some other object leaves the camera alone.
  auto& other = rig.world.scene().CreateObject("Other");
  orbit.OnTargetObjectWarped(&other.transform(), delta);
  ExpectNear(orbit.State().position, before + delta);
}

TEST_F(FreeLookCameraTest, AnObstacleBetweenTargetAndCameraPullsItInAtOnceAndItEasesBackOut) {
  // A bit mask of layers: bit 14 matches the layer given to the wall below.
  orbit.m_CollideAgainst = 1 << 14;
  rig.world.Step();
  EXPECT_FLOAT_EQ(orbit.currentDistance(), 4.0f);
  // A wall across the line from the target to the camera, on the layer the camera avoids.
  const glm::vec3 out = glm::normalize(rig.cameraPosition() - pivot());
  auto& wall = rig.world.scene().CreateObject("Wall");
  wall.SetLayer(14);
  // Turns the wall's thin z side along the line of sight, so its 0.2 thickness puts the near face
  // 0.1 before its centre.
  wall.transform().SetRotation(engine::math::LookRotation(out));
  auto& box = wall.AddComponent<engine::BoxCollider>();
  box.SetSize({10, 10, 0.2f});
  // The camera's sphere (radius 0.2) touches the near face 1.7 m out: it stops at 1.5 m.
  wall.transform().SetPosition(pivot() + out * 1.8f);
  rig.world.Step();
  EXPECT_NEAR(orbit.currentDistance(), 1.5f, 0.01f);
  EXPECT_NEAR(glm::distance(rig.cameraPosition(), pivot()), orbit.currentDistance(), 1e-3f);
  wall.transform().SetPosition(pivot() + out * 0.35f);  // hard against the target
  rig.world.Step();
  // The near face is now at 0.25, and taking off the sphere's radius would leave 0.05. The minimum
  // distance wins over the obstacle.
  EXPECT_FLOAT_EQ(orbit.currentDistance(), orbit.m_MinimumDistanceFromTarget);
  wall.SetActive(false);
  rig.world.Step();
  // Pulling in happens within one frame but going back out takes time: after one frame the
  // distance has grown, yet is still under half of the full 4.
  EXPECT_GT(orbit.currentDistance(), orbit.m_MinimumDistanceFromTarget);
  EXPECT_LT(orbit.currentDistance(), 2.0f);
  rig.world.StepSeconds(orbit.m_CollisionReturnTime + 0.1);
  EXPECT_NEAR(orbit.currentDistance(), 4.0f, 0.05f);
  // A wall on a layer the camera does not avoid is looked through.
  wall.SetLayer(3);
  wall.transform().SetPosition(pivot() + out * 1.8f);
  wall.SetActive(true);
  rig.world.Step();
  EXPECT_NEAR(orbit.currentDistance(), 4.0f, 0.05f);
}

// One step with a target gives the camera a pose to hold. After that neither the old target's move
// nor axis input may change it.
TEST_F(FreeLookCameraTest, WithoutAFollowTargetTheCameraHoldsItsPose) {
  rig.world.Step();
  const glm::vec3 held = rig.cameraPosition();
  orbit.SetFollow(nullptr);
  rig.target.transform().SetPosition({5, 0, 5});
  orbit.m_XAxis.m_InputAxisValue = 1;
  rig.world.StepSeconds(0.5);
  ExpectNear(rig.cameraPosition(), held);
}

TEST_F(FreeLookCameraTest, RecentringEasesTheOrbitBehindAMovingTargetOnceTheInputHasRested) {
  // The orbit starts at heading 0 (looking along +z). The target runs where it faces, or moves
  // across its own facing as a climber shimmying along a ledge does.
  orbit.m_RecenterToTargetHeading.m_WaitTime = 1.0f;
  orbit.m_RecenterToTargetHeading.m_RecenteringTime = 0.5f;
  struct Case {
    const char* what;
    float facing;    // the target's heading, degrees
    float movingAt;  // the heading it moves at
    bool comesRound;
  } cases[] = {{"running away, a little to the right", 15, 15, true},
               {"running across the view", 90, 90, false},
               {"running toward the camera", 180, 180, false},
               {"running toward it, a little to the side", 150, 150, false},
               {"shimmying across the view, facing away", 10, 100, true}};
  for (const Case& c : cases) {
    rig.target.transform().SetRotation(engine::math::Euler(0, c.facing, 0));
    const float rad = glm::radians(c.movingAt);
    const glm::vec3 direction(std::sin(rad), 0.0f, std::cos(rad));
    auto run = [&](double seconds, float speed) {
      for (int i = 0, n = static_cast<int>(seconds / rig.world.frameDt); i < n; ++i) {
        rig.target.transform().SetPosition(rig.target.transform().position() +
                                           direction * (speed * static_cast<float>(rig.world.frameDt)));
        rig.world.Step();
      }
    };
    for (bool enabled : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (enabled ? ", on" : ", off"));
      orbit.m_RecenterToTargetHeading.m_enabled = enabled;
      orbit.m_XAxis.Value = 0;
      orbit.m_XAxis.m_InputAxisValue = 0.05f;  // the player turns the camera a little
      run(0.1, 4.5f);
      const float turned = orbit.m_XAxis.Value;
      orbit.m_XAxis.m_InputAxisValue = 0;
      run(0.9, 4.5f);
      EXPECT_FLOAT_EQ(orbit.m_XAxis.Value, turned) << "not before the input has rested a second";
      run(0.1, 0.0f);
      EXPECT_FLOAT_EQ(orbit.m_XAxis.Value, turned) << "nor behind a target standing still";
      run(2.0, 4.5f);
      if (enabled && c.comesRound)
        EXPECT_NEAR(orbit.m_XAxis.Value, c.facing, 1.0f) << "behind the target";
      else
        EXPECT_FLOAT_EQ(orbit.m_XAxis.Value, turned) << "the camera keeps its heading";
    }
  }
}

TEST(FreeLookCameraFileTest, ThePitchRangeMustStayInsideThePoles) {
  testing_support::TestWorld world;
  // Limits of -40 and 80 lie within straight down and straight up, so this scene must load.
  EXPECT_NO_THROW(world.LoadText(R"({"objects": [{"name": "Orbit", "components": [{"type": "FreeLookCamera",
      "m_Radius": 6, "m_XAxis": {"m_MaxSpeed": 200}, "m_YAxis": {"Value": 10, "m_MinValue": -40, "m_MaxValue": 80}}]}]})"));
  try {
    world.LoadText(R"({"objects": [{"name": "Orbit", "components": [{"type": "FreeLookCamera",
        "m_YAxis": {"m_MinValue": -40, "m_MaxValue": 95}}]}]})",
                   "orbit");
    // Reached only when loading did not throw, which means the limit of 95 degrees, past straight
    // up, was let through.
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneError& e) {
    // The message has to name the axis, so that the bad range can be found in the scene.
    EXPECT_NE(std::string(e.what()).find("m_YAxis"), std::string::npos) << e.what();
  }
}

}  // namespace
