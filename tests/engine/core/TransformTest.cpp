/*
 * Checks the rotation convention and how transforms behave in a hierarchy: world and local poses
 * across reparenting, change versions, and active state inherited from a parent. Each hierarchy
 * test builds a small parent and child pair, changes the parent and reads the effect on the child.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "support/TestWorld.h"
#include "engine/core/Transform.h"

namespace {

using engine::math::Euler;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, AxesFollowTheGameConvention) {
  // A quarter turn about up turns forward to the right.
  ExpectNear(Euler(0, 90, 0) * glm::vec3(0, 0, 1), {1, 0, 0});
  // Pitching down (positive x) turns forward downward.
  ExpectNear(Euler(90, 0, 0) * glm::vec3(0, 0, 1), {0, -1, 0});
  EXPECT_NEAR(engine::math::SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 100, 5), glm::vec3(45, 270, 180)}) {
    glm::quat q = Euler(e);
    // Compares rotations, not angles, because different angle triples can describe the same
    // rotation and the conversion may return another one.
    EXPECT_LT(engine::math::Angle(q, Euler(engine::math::EulerAngles(q))), 0.01f);
  }
}

TEST(TransformTest, ParentingKeepsOrResetsTheWorldPose) {
  testing_support::TestWorld world;
  auto& parent = world.scene().CreateObject("Parent");
  auto& child = world.scene().CreateObject("Child");
  parent.transform().SetPositionAndRotation({10, 0, 0}, Euler(0, 90, 0));
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetPosition({10, 0, 4});

  child.transform().SetParent(&parent.transform(), true);
  ExpectNear(child.transform().position(), {10, 0, 4});
  // The world offset from the parent is (0, 0, 4). Undoing the quarter turn gives (-4, 0, 0), and
  // dividing by the scale of 2 gives (-2, 0, 0).
  ExpectNear(child.transform().localPosition(), {-2, 0, 0});
  ExpectNear(child.transform().lossyScale(), {1, 1, 1});

  parent.transform().SetPosition({0, 5, 0});
  ExpectNear(child.transform().position(), {0, 5, 4});
  ExpectNear(parent.transform().InverseTransformPoint({0, 5, 4}), {-2, 0, 0});
  // Directions take the rotation only; with the parent's scale the result would be 2 long.
  ExpectNear(parent.transform().TransformDirection({0, 0, 1}), {1, 0, 0});

  // Without keeping the world pose, the local position (-2, 0, 0) stays and becomes the world
  // position.
  child.transform().SetParent(nullptr, false);
  ExpectNear(child.transform().position(), {-2, 0, 0});
}

TEST(TransformTest, VersionChangesWhenAnAncestorMoves) {
  testing_support::TestWorld world;
  auto& a = world.scene().CreateObject("A");
  auto& b = world.scene().CreateObject("B", &a.transform());
  uint64_t v = b.transform().version();
  a.transform().SetPosition({1, 0, 0});
  EXPECT_NE(b.transform().version(), v);
  v = b.transform().version();
  // Two moves with no read of the child between them must still change its version, and the later
  // position must win.
  a.transform().SetPosition({2, 0, 0});
  a.transform().SetPosition({3, 0, 0});
  EXPECT_NE(b.transform().version(), v);
  ExpectNear(b.transform().position(), {3, 0, 0});
}

TEST(TransformTest, DeactivatingAParentDeactivatesItsChildren) {
  testing_support::TestWorld world;
  auto& a = world.scene().CreateObject("A");
  auto& b = world.scene().CreateObject("B", &a.transform());
  a.SetActive(false);
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_TRUE(b.activeSelf());
  // The child's own flag stayed true throughout, so leaving the inactive parent is enough to make
  // it active again.
  b.transform().SetParent(nullptr);
  EXPECT_TRUE(b.activeInHierarchy());
}

}  // namespace
