#include <gtest/gtest.h>

#include <optional>

#include "CameraRig.h"
#include "engine/camera/CameraHooks.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/core/Math.h"
#include "engine/scene/SceneFile.h"

namespace {

using engine::FreeLookCamera;
using testing_support::CameraRig;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class FreeLookCameraTest : public ::testing::Test {
 protected:
  FreeLookCameraTest() : orbit(rig.Add<FreeLookCamera>("FreeLook")) {
    orbit.SetFollow(&rig.target.transform());
    orbit.m_PositionDamping = 0;
    orbit.m_XAxis.m_MaxSpeed = 90;
    orbit.m_YAxis.m_MaxSpeed = 60;
  }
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
  EXPECT_NEAR(orbit.m_XAxis.Value, 45, 0.01);
  const glm::vec3 expected = pivot() + engine::math::Euler(15, 45, 0) * (engine::math::kBack * orbit.m_Radius);
  ExpectNear(rig.cameraPosition(), expected);
  ExpectNear(rig.main.transform().forward(), glm::normalize(pivot() - expected));

  // Pushing up lowers the camera; the pitch stops at its limit.
  orbit.m_XAxis.m_InputAxisValue = 0;
  orbit.m_YAxis.m_InputAxisValue = 1;
  rig.world.StepSeconds(0.25);
  EXPECT_NEAR(orbit.m_YAxis.Value, 0, 0.01);
  rig.world.StepSeconds(5);
  EXPECT_EQ(orbit.m_YAxis.Value, orbit.m_YAxis.m_MinValue);
  // The heading wraps instead.
  orbit.m_YAxis.m_InputAxisValue = 0;
  orbit.m_XAxis.m_InputAxisValue = 1;
  rig.world.StepSeconds(2.0);
  EXPECT_NEAR(orbit.m_XAxis.Value, -135, 0.01);  // 45 + 180 = 225, wrapped
}

TEST_F(FreeLookCameraTest, AWarpedTargetMovesTheCameraAtOnceWhereAFollowedOneLags) {
  orbit.m_PositionDamping = 1.0f;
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
  EXPECT_LT(glm::distance(lagging.State().position, before), 0.5f * glm::length(delta));

  // A warp of some other object leaves the camera alone.
  auto& other = rig.world.scene().CreateObject("Other");
  orbit.OnTargetObjectWarped(&other.transform(), delta);
  ExpectNear(orbit.State().position, before + delta);
}

struct CastGuard {
  ~CastGuard() { engine::CameraHooks::SetObstacleCast(nullptr); }
};

TEST_F(FreeLookCameraTest, AnObstacleBetweenTargetAndCameraPullsItInAtOnceAndItEasesBackOut) {
  CastGuard guard;
  std::optional<float> wall;
  int32_t maskSeen = 0;
  engine::CameraHooks::SetObstacleCast(
      [&](const glm::vec3&, const glm::vec3& dir, float maxDistance, float radius, int32_t mask) -> std::optional<float> {
        EXPECT_NEAR(glm::length(dir), 1.0f, 1e-4f);
        EXPECT_EQ(maxDistance, 4.0f);
        EXPECT_EQ(radius, 0.2f);
        maskSeen = mask;
        return wall;
      });
  orbit.m_CollideAgainst = 1 << 14;
  rig.world.Step();
  EXPECT_EQ(maskSeen, 1 << 14);
  EXPECT_FLOAT_EQ(orbit.currentDistance(), 4.0f);
  wall = 1.5f;
  rig.world.Step();
  EXPECT_FLOAT_EQ(orbit.currentDistance(), 1.5f);
  EXPECT_NEAR(glm::distance(rig.cameraPosition(), pivot()), 1.5f, 1e-4f);
  wall = 0.05f;  // hard against the target: kept at the minimum distance
  rig.world.Step();
  EXPECT_FLOAT_EQ(orbit.currentDistance(), orbit.m_MinimumDistanceFromTarget);
  wall.reset();
  rig.world.Step();
  EXPECT_GT(orbit.currentDistance(), orbit.m_MinimumDistanceFromTarget);
  EXPECT_LT(orbit.currentDistance(), 2.0f);
  rig.world.StepSeconds(orbit.m_CollisionReturnTime + 0.1);
  EXPECT_NEAR(orbit.currentDistance(), 4.0f, 0.05f);
}

TEST_F(FreeLookCameraTest, WithoutAFollowTargetTheCameraHoldsItsPose) {
  rig.world.Step();
  const glm::vec3 held = rig.cameraPosition();
  orbit.SetFollow(nullptr);
  rig.target.transform().SetPosition({5, 0, 5});
  orbit.m_XAxis.m_InputAxisValue = 1;
  rig.world.StepSeconds(0.5);
  ExpectNear(rig.cameraPosition(), held);
}

TEST(FreeLookCameraFileTest, ThePitchRangeMustStayInsideThePoles) {
  testing_support::TestWorld world;
  EXPECT_NO_THROW(world.LoadText(R"({"objects": [{"name": "Orbit", "components": [{"type": "FreeLookCamera",
      "m_Radius": 6, "m_XAxis": {"m_MaxSpeed": 200}, "m_YAxis": {"Value": 10, "m_MinValue": -40, "m_MaxValue": 80}}]}]})"));
  try {
    world.LoadText(R"({"objects": [{"name": "Orbit", "components": [{"type": "FreeLookCamera",
        "m_YAxis": {"m_MinValue": -40, "m_MaxValue": 95}}]}]})",
                   "orbit");
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("m_YAxis"), std::string::npos) << e.what();
  }
}

}  // namespace
