// Queries against geometry with known answers: rays and shape casts (nearest and all hits), masks
// and trigger rules, casts that start inside or against colliders, slopes, overlaps, closest points.
#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

constexpr int kDefault = 0, kGround = 14, kProps = 16;

// A row of unit boxes along +z: a trigger at 3, boxes at 5 (layer 0), 10 (Ground) and 15 (Props).
class RowTest : public PhysicsTest {
 protected:
  void SetUp() override {
    Trigger("Trigger", {0, 0, 3}, glm::vec3(1));
    Box("Near", {0, 0, 5}, glm::vec3(1));
    Box("Middle", {0, 0, 10}, glm::vec3(1), kGround);
    Box("Far", {0, 0, 15}, glm::vec3(1), kProps);
  }
};

struct CastCase {
  const char* label;
  glm::vec3 origin;
  float reach;
  int32_t mask;
  QueryTriggers triggers;
  std::vector<std::pair<std::string, float>> expected;  // all hits, nearest first
};

std::vector<std::pair<std::string, float>> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::pair<std::string, float>> out;
  for (auto& h : hits) out.emplace_back(h.collider->object().name(), std::round(h.distance * 100) / 100);
  return out;
}

const std::vector<CastCase> kRayCases = {
    {"everything",
     {0, 0, 0},
     100,
     -1,
     QueryTriggers::Collide,
     {{"Trigger", 2.5f}, {"Near", 4.5f}, {"Middle", 9.5f}, {"Far", 14.5f}}},
    {"triggers ignored", {0, 0, 0}, 100, -1, QueryTriggers::Ignore, {{"Near", 4.5f}, {"Middle", 9.5f}, {"Far", 14.5f}}},
    {"ground only", {0, 0, 0}, 100, 1 << kGround, QueryTriggers::Collide, {{"Middle", 9.5f}}},
    {"ground and props",
     {0, 0, 0},
     100,
     (1 << kGround) | (1 << kProps),
     QueryTriggers::Collide,
     {{"Middle", 9.5f}, {"Far", 14.5f}}},
    {"short reach", {0, 0, 0}, 4, -1, QueryTriggers::Collide, {{"Trigger", 2.5f}}},
    {"starting inside a box", {0, 0, 5}, 100, -1, QueryTriggers::Ignore, {{"Middle", 4.5f}, {"Far", 9.5f}}},
};

TEST_F(RowTest, RaysFindTheNearestAndAllHitsInOrderWithMasksAndTriggerRules) {
  for (const CastCase& c : kRayCases) {
    SCOPED_TRACE(c.label);
    auto all = Physics::RaycastAll(c.origin, {0, 0, 1}, c.reach, c.mask, c.triggers);
    EXPECT_EQ(Names(all), c.expected);
    RaycastHit hit;
    bool found = Physics::Raycast(c.origin, {0, 0, 2}, hit, c.reach, c.mask, c.triggers);
    ASSERT_EQ(found, !c.expected.empty());
    EXPECT_EQ(hit.collider->object().name(), c.expected.front().first);
    EXPECT_NEAR(hit.distance, c.expected.front().second, 1e-3);
    EXPECT_NEAR(hit.point.z, c.origin.z + hit.distance, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4);
    EXPECT_EQ(hit.transform.get(), &hit.collider->transform());
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
  }
}

TEST_F(RowTest, ShapeCastsStopWhereTheShapeTouches) {
  // A half-metre sphere, capsule or box swept from the origin touches the unit box at 5 after 4 m.
  using Cast = std::function<std::vector<RaycastHit>(float reach, int32_t mask, QueryTriggers t, RaycastHit* nearest)>;
  std::vector<std::pair<const char*, Cast>> casts = {
      {"sphere",
       [](float reach, int32_t mask, QueryTriggers t, RaycastHit* nearest) {
         Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, *nearest, reach, mask, t);
         return Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, reach, mask, t);
       }},
      {"capsule",
       [](float reach, int32_t mask, QueryTriggers t, RaycastHit* nearest) {
         Physics::CapsuleCast({0, -0.3f, 0}, {0, 0.3f, 0}, 0.5f, {0, 0, 1}, *nearest, reach, mask, t);
         return Physics::CapsuleCastAll({0, -0.3f, 0}, {0, 0.3f, 0}, 0.5f, {0, 0, 1}, reach, mask, t);
       }},
      {"box",
       [](float reach, int32_t mask, QueryTriggers t, RaycastHit* nearest) {
         Physics::BoxCast({0, 0, 0}, glm::vec3(0.5f), {0, 0, 1}, *nearest, engine::math::kIdentity, reach, mask, t);
         return Physics::BoxCastAll({0, 0, 0}, glm::vec3(0.5f), {0, 0, 1}, engine::math::kIdentity, reach, mask, t);
       }},
  };
  for (auto& [label, cast] : casts) {
    SCOPED_TRACE(label);
    RaycastHit nearest;
    auto all = cast(100, -1, QueryTriggers::Ignore, &nearest);
    EXPECT_EQ(Names(all),
              (std::vector<std::pair<std::string, float>>{{"Near", 4.0f}, {"Middle", 9.0f}, {"Far", 14.0f}}));
    ASSERT_TRUE(nearest.collider);
    EXPECT_EQ(nearest.collider->object().name(), "Near");
    EXPECT_NEAR(nearest.distance, 4.0f, 0.01f);
    EXPECT_NEAR(nearest.point.z, 4.5f, 0.01f);  // on the box face
    EXPECT_NEAR(nearest.normal.z, -1.0f, 1e-3);

    nearest = RaycastHit{};
    all = cast(100, 1 << kProps, QueryTriggers::Collide, &nearest);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(nearest.collider->object().name(), "Far");

    nearest = RaycastHit{};
    all = cast(100, -1, QueryTriggers::Collide, &nearest);
    EXPECT_EQ(nearest.collider->object().name(), "Trigger");
    EXPECT_NEAR(nearest.distance, 2.0f, 0.01f);
  }
}

// A wall whose face is 0.2 m beside the cast origin, over a floor whose top is at y = 0.
class StartInsideTest : public PhysicsTest {
 protected:
  void SetUp() override {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Box("Wall", {0.7f, 2, 0}, {1, 4, 4});  // face at x = 0.2
  }
  const glm::vec3 origin{0, 1, 0};
  const float radius = 0.3f;
};

TEST_F(StartInsideTest, NearestCastsSkipACollidersTheyStartInAndFindWhatLiesBeyond) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(origin, radius, {0, -1, 0}, hit, 5));
  EXPECT_EQ(hit.collider->object().name(), "Floor");
  EXPECT_NEAR(hit.distance, 0.7f, 0.01f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3);
  // Straight into the wall the sphere already touches: nothing further that way.
  EXPECT_FALSE(Physics::SphereCast(origin, radius, {1, 0, 0}, hit, 0.3f));
}

TEST_F(StartInsideTest, AllHitsCastsReportColliderTheyStartInOnlyWhenMovingIntoThem) {
  auto down = Physics::SphereCastAll(origin, radius, {0, -1, 0}, 5);
  ASSERT_EQ(Names(down), (std::vector<std::pair<std::string, float>>{{"Floor", 0.7f}}));  // sliding along the wall

  auto into = Physics::SphereCastAll(origin, radius, {1, 0, 0}, 0.3f);
  ASSERT_EQ(into.size(), 1u);
  EXPECT_EQ(into[0].collider->object().name(), "Wall");
  EXPECT_EQ(into[0].distance, 0.0f);
  EXPECT_NEAR(into[0].normal.x, -1.0f, 1e-3);  // pushes the shape back out of the wall
  EXPECT_NEAR(into[0].point.x, 0.2f, 0.02f);   // on the wall's face

  EXPECT_TRUE(Physics::SphereCastAll(origin, radius, {-1, 0, 0}, 2).empty());  // walking away

  // A capsule that starts inside the block, past its face, and moves deeper still gets the face;
  // moving back out toward that face it gets nothing.
  auto deeper = Physics::CapsuleCastAll({0.35f, 1.5f, 0}, {0.35f, 2.5f, 0}, 0.2f, {1, 0, 0}, 1);
  ASSERT_EQ(deeper.size(), 1u);
  EXPECT_EQ(deeper[0].distance, 0.0f);
  EXPECT_NEAR(deeper[0].normal.x, -1.0f, 1e-3);
  EXPECT_NEAR(deeper[0].point.x, 0.2f, 0.02f);
  EXPECT_TRUE(Physics::CapsuleCastAll({0.35f, 1.5f, 0}, {0.35f, 2.5f, 0}, 0.2f, {-1, 0, 0}, 1).empty());
}

TEST_F(PhysicsTest, ADownwardSphereCastReadsTheSlopeAngleFromTheNormal) {
  const float cos45 = std::cos(45 * engine::math::kDeg2Rad);
  for (float degrees : {40.0f, 50.0f}) {
    SCOPED_TRACE(degrees);
    auto& slope = Slope("Slope", degrees, 10, 10, kGround);
    float z = 5, surface = z * std::tan(degrees * engine::math::kDeg2Rad);
    RaycastHit hit;
    // The ground check: from a metre above the feet, the capsule's radius, reach of distance + 2.
    ASSERT_TRUE(
        Physics::SphereCast({0, surface + 1, z}, 0.3f, {0, -1, 0}, hit, 2.35f, 1 << kGround, QueryTriggers::Ignore));
    EXPECT_NEAR(hit.normal.y, std::cos(degrees * engine::math::kDeg2Rad), 0.01f);
    EXPECT_EQ(hit.normal.y > cos45, degrees < 45);
    EXPECT_NEAR(hit.normal.z, -std::sin(degrees * engine::math::kDeg2Rad), 0.01f);  // the slope faces back down it
    ASSERT_TRUE(Physics::Raycast({0, surface + 1, z}, {0, -1, 0}, hit, 2));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3);
    scene().Destroy(slope.object());
    world.Step();
  }
}

TEST_F(PhysicsTest, RaysDoNotHitTheBackOfMeshTriangles) {
  Slope("Slope", 30);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, hit, 20));
  EXPECT_GE(hit.triangleIndex, 0);
  // From inside the ramp upward the ray meets the slope from behind: no hit.
  EXPECT_FALSE(Physics::Raycast({0, 0.5f, 5}, {0, 1, 0}, hit, 20));
}

TEST_F(PhysicsTest, OverlapsListWhatTouchesTheShape) {
  Box("A", {0, 0, 0}, glm::vec3(1));
  Box("B", {2, 0, 0}, glm::vec3(1), kGround);
  Trigger("T", {1, 1.5f, 0}, glm::vec3(1));
  Box("Far", {10, 0, 0}, glm::vec3(1));
  auto names = [](const std::vector<engine::Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->object().name());
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(Physics::OverlapSphere({1, 0.6f, 0}, 0.8f)), (V{"A", "B", "T"}));
  EXPECT_EQ(names(Physics::OverlapSphere({1, 0.6f, 0}, 0.8f, -1, QueryTriggers::Ignore)), (V{"A", "B"}));
  EXPECT_EQ(names(Physics::OverlapSphere({1, 0.6f, 0}, 0.8f, 1 << kGround)), (V{"B"}));
  EXPECT_EQ(names(Physics::OverlapCapsule({0.45f, 0, 0}, {0.45f, 2, 0}, 0.1f)), (V{"A", "T"}));
  EXPECT_EQ(names(Physics::OverlapBox({1, 0, 0}, {0.6f, 0.1f, 0.1f})), (V{"A", "B"}));
  EXPECT_EQ(names(Physics::OverlapBox({1, 0, 0}, {0.6f, 0.1f, 0.1f}, Yaw(90))), V{});  // turned, it fits between
  EXPECT_TRUE(Physics::CheckSphere({10, 0.4f, 0}, 0.2f));
  EXPECT_FALSE(Physics::CheckSphere({5, 0, 0}, 1.0f));
  EXPECT_TRUE(Physics::CheckCapsule({0.45f, 0, 0}, {0.45f, 2, 0}, 0.1f, -1, QueryTriggers::Ignore));
  EXPECT_FALSE(Physics::CheckCapsule({1, 1.2f, 0}, {1, 1.8f, 0}, 0.1f, -1, QueryTriggers::Ignore));  // only the trigger
}

TEST_F(PhysicsTest, ClosestPointOnEachShape) {
  auto& box = Box("Box", {0, 0, 0}, {2, 2, 2}, 0, Yaw(45));
  auto& sphereObject = Object("Sphere", {10, 0, 0});
  auto& sphere = sphereObject.AddComponent<engine::SphereCollider>();
  sphere.SetRadius(1);
  auto& capsule = Object("Capsule", {20, 0, 0}).AddComponent<engine::CapsuleCollider>();
  capsule.SetHeight(4);
  capsule.SetRadius(0.5f);
  auto& wedge = Slope("Wedge", 45, 2, 2);  // surface y = z for z in [0, 2]

  float d = std::sqrt(2.0f);
  glm::vec3 p = Physics::ClosestPoint({5, 0, 0}, box);
  EXPECT_NEAR(p.x, d, 1e-4);  // the box's corner points along +x
  EXPECT_NEAR(glm::length(Physics::ClosestPoint({0.2f, 0.1f, 0}, box) - glm::vec3(0.2f, 0.1f, 0)), 0, 1e-6);
  EXPECT_NEAR(glm::length(Physics::ClosestPoint({13, 4, 0}, sphere) - glm::vec3(10.6f, 0.8f, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(Physics::ClosestPoint({20, 5, 0}, capsule) - glm::vec3(20, 2, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(Physics::ClosestPoint({22, 0, 0}, capsule) - glm::vec3(20.5f, 0, 0)), 0, 1e-4);
  glm::vec3 w = Physics::ClosestPoint({0, 2, 0}, wedge);
  EXPECT_NEAR(w.y, 1.0f, 1e-4);  // the foot of the perpendicular onto the plane y = z
  EXPECT_NEAR(w.z, 1.0f, 1e-4);
}

TEST_F(PhysicsTest, QueriesSeeWhatGameCodeMovedOrMadeThisFrame) {
  RaycastHit hit;
  auto& box = Box("Late", {0, 0, 5}, glm::vec3(1));
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
  box.transform().SetPosition({0, 0, 3});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
  box.SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  box.SetEnabled(true);
  box.object().SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  box.object().SetActive(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  // A zero direction finds nothing rather than an arbitrary hit.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit, 10));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 0}, hit, 10));
  // Layers are read from the object.
  box.object().SetLayer(kProps);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, 1 << kGround));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, 1 << kProps));
}

// Before a query only what moved since the last sync is looked at: a move reaches the colliders
// under a moved parent, however often things move and sync in between, and a step in between.
TEST_F(PhysicsTest, QueriesSeeMovesThroughTheHierarchyBetweenQueriesAndSteps) {
  auto& mount = Object("Mount", {0, 0, 5});
  auto& wall = Object("Wall", {0, 0, 5}, engine::math::kIdentity, 0, &mount.transform());
  wall.AddComponent<engine::BoxCollider>();
  auto& carrier = Object("Carrier", {3, 0, 0});
  Body(carrier).SetKinematic(true);
  auto& arm = Object("Arm", {0, 0, 0}, engine::math::kIdentity, 0, &carrier.transform());
  arm.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
  RaycastHit hit;
  auto nearest = [&](const glm::vec3& from) {
    return Physics::Raycast(from, {0, 0, 1}, hit, 20)
               ? hit.collider->object().name() + "@" + std::to_string(static_cast<int>(std::lround(hit.distance * 10)))
               : std::string("none");
  };
  EXPECT_EQ(nearest({0, 0, 0}), "Wall@45");
  for (int round = 0; round < 3; ++round) {
    const float z = 8.0f - round;
    mount.transform().SetPosition({0, 0, z});          // the wall moves with the object it hangs from
    arm.transform().SetLocalPosition({-3, 0, z - 4});  // the arm moves on its body
    EXPECT_EQ(nearest({0, 0, 0}), "Arm@" + std::to_string(static_cast<int>(std::lround((z - 4.5f) * 10))));
    EXPECT_EQ(nearest({0, 0, z - 3}), "Wall@25");
    if (round == 1) StepPhysics(1);
  }
}

// A query follows only the moves its layers can see; the others wait, and are followed by the
// first query that sees them (their layer may have changed meanwhile) or the step. An object
// left waiting may leave the world before anything follows it.
TEST_F(PhysicsTest, MovesOnLayersAQueryCannotSeeWaitForOneThatCan) {
  auto& prop = Box("Prop", {0, 0, 5}, glm::vec3(1), kProps);
  auto& arm = Object("Arm", {0, 0, 8}, engine::math::kIdentity, kProps);
  arm.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
  Body(arm).SetKinematic(true);
  RaycastHit hit;
  auto nearest = [&](int layer) {
    return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, 1 << layer)
               ? hit.collider->object().name() + "@" + std::to_string(static_cast<int>(std::lround(hit.distance * 10)))
               : std::string("none");
  };
  EXPECT_EQ(nearest(kProps), "Prop@45");
  prop.transform().SetPosition({0, 0, 3});
  EXPECT_EQ(nearest(kGround), "none");
  EXPECT_EQ(nearest(kProps), "Prop@25");

  prop.transform().SetPosition({10, 0, 3});
  arm.transform().SetPosition({0, 0, 6});
  EXPECT_EQ(nearest(kGround), "none");
  arm.SetLayer(kGround);
  EXPECT_EQ(nearest(kGround), "Arm@55");
  EXPECT_EQ(nearest(kProps), "none");

  prop.transform().SetPosition({0, 0, 2});
  arm.transform().SetPosition({0, 0, 4});
  EXPECT_EQ(nearest(kDefault), "none");
  StepPhysics(1);
  EXPECT_EQ(nearest(kProps), "Prop@15");
  EXPECT_EQ(nearest(kGround), "Arm@35");

  prop.transform().SetPosition({0, 0, 1});
  EXPECT_EQ(nearest(kGround), "Arm@35");
  prop.SetEnabled(false);  // out of the world while waiting
  EXPECT_EQ(nearest(kProps), "none");
  EXPECT_EQ(nearest(kGround), "Arm@35");
}

// A query of a layer with few objects looks at each of them before asking Bullet: it still finds
// a body where the last step moved it, and not where it was.
TEST_F(PhysicsTest, QueriesOfAFewObjectLayerSeeWhereTheStepMovedABody) {
  auto& ball = DynamicSphere("Ball", {0, 10, 5}, 0.5f);
  ball.object().SetLayer(kProps);
  StepPhysicsSeconds(1.0f);
  const float y = ball.transform().position().y;
  ASSERT_LT(y, 6.0f);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit, 10, 1 << kProps));
  ASSERT_TRUE(Physics::Raycast({0, y, 0}, {0, 0, 1}, hit, 10, 1 << kProps));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
  EXPECT_TRUE(Physics::SphereCast({0, y + 2, 5}, 0.3f, {0, -1, 0}, hit, 3, 1 << kProps));
  EXPECT_TRUE(Physics::CheckSphere({0, y + 0.6f, 5}, 0.2f, 1 << kProps));
  EXPECT_FALSE(Physics::CheckSphere({0, y + 0.8f, 5}, 0.2f, 1 << kProps));
}

TEST_F(PhysicsTest, HitsOnABodysChildCollidersNameTheChildAndTheBody) {
  auto& root = Object("Root", {0, 0, 10});
  auto& rb = Body(root);
  rb.SetKinematic(true);
  root.AddComponent<engine::BoxCollider>();
  auto& arm = Object("Arm", {0, 0, 5}, engine::math::kIdentity, kProps, &root.transform());
  arm.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
  EXPECT_EQ(hit.collider->object().name(), "Arm");
  EXPECT_EQ(hit.rigidbody.get(), &rb);
  EXPECT_EQ(hit.transform.get(), &arm.transform());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
  // The mask is per collider, even inside one body.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, 1 << 0));
  EXPECT_EQ(hit.collider->object().name(), "Root");
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 20).size(), 2u);
}

}  // namespace
}  // namespace physics_test
