// Colliders: bad values in scene files and at run time, run-time changes of the capsule that keep
// the body and its contacts, mesh colliders from files, trigger switches, physics materials.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/core/DebugLines.h"
#include "support/LogExpectations.h"
#include "support/Refused.h"

namespace physics_test {
namespace {

using Events = std::vector<std::string>;

// Wraps each bad component in a one-object scene and expects loading to fail with a message that
// leads the reader to it: the file, the object, then the component or field.
TEST_F(PhysicsTest, BadShapesAndMassesInAFileAreRefusedNamingFileObjectAndField) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // Each entry breaks one rule. The capsule's direction picks an axis, so 3 is one past z. The
  // mesh has two vertices, numbered 0 and 1, so index 2 points at nothing. The hinge's upper limit
  // lies below its lower one, and the message blames maxAngle.
  const Case cases[] = {
      {R"({"type": "BoxCollider", "size": [1, 0, 1]})",
       "component BoxCollider, field \"size\": every edge must be above 0"},
      {R"({"type": "SphereCollider", "radius": -1})", "component SphereCollider, field \"radius\""},
      {R"({"type": "CapsuleCollider", "height": 0})", "component CapsuleCollider, field \"height\""},
      {R"({"type": "CapsuleCollider", "direction": 3})", "component CapsuleCollider, field \"direction\""},
      {R"({"type": "Rigidbody", "mass": 0})",
       "component Rigidbody, field \"mass\": a dynamic body needs a mass above 0"},
      {R"({"type": "Rigidbody", "constraints": 3})", "component Rigidbody, field \"constraints\""},
      {R"({"type": "BoxCollider", "material": {"name": "Slippery"}})",
       "field \"material.name\": unknown physics material \"Slippery\""},
      {R"({"type": "BoxCollider", "material": {"bounciness": 2}})", "field \"material.bounciness\": must be 0 to 1"},
      {R"({"type": "MeshCollider", "shape": "cone"})", "field \"shape\": unknown shape \"cone\""},
      {R"({"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 2]})",
       "field \"triangles\": index 2 is out of range"},
      {R"({"type": "HingeJoint", "minAngle": 10, "maxAngle": -10})", "component HingeJoint, field \"maxAngle\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    std::string text = std::string(R"({"objects": [{"name": "Crate", "components": [)") + c.component + "]}]}";
    // Both fragments have to be in the message. The scene is loaded under the name "crates" and
    // reported as "crates.json".
    EXPECT_TRUE(testing_support::Refused<engine::SceneError>([&] { world.LoadText(text, "crates"); },
                                                             {"crates.json: object \"Crate\"", c.expected}));
  }
  // A kinematic body needs no mass.
  EXPECT_NO_THROW(world.LoadText(R"({"objects": [{"name": "Lift", "components": [
      {"type": "Rigidbody", "isKinematic": true, "mass": 0}, {"type": "BoxCollider"}]}]})"));
}

TEST_F(PhysicsTest, BadValuesAtRunTimeAreRefusedAndTheOldOnesKept) {
  auto& capsule = Object("Hero", {0, 0, 0}).AddComponent<engine::CapsuleCollider>();
  auto& box = Box("Crate", {5, 0, 0}, glm::vec3(1));
  engine::LogCapture log;
  testing_support::ExpectLoggedError capsuleRefused("CapsuleCollider on \"Hero\": refused"),
      boxRefused("BoxCollider on \"Crate\": refused");
  capsule.SetRadius(0);
  capsule.SetHeight(-2);
  capsule.SetDirection(5);
  box.SetSize({1, -1, 1});
  // One error for each refused call: three on the capsule and one on the box.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 4);
  EXPECT_TRUE(log.Contains("CapsuleCollider on \"Hero\": refused a radius of 0"));
  // The capsule was never given valid sizes, so these are its defaults: radius 0.5, height 2 and
  // direction 1, which is y.
  EXPECT_EQ(capsule.radius(), 0.5f);
  EXPECT_EQ(capsule.height(), 2.0f);
  EXPECT_EQ(capsule.direction(), 1);
  EXPECT_EQ(box.size(), glm::vec3(1));
}

// A character: a dynamic capsule body standing on the ground, its rotation frozen.
class CapsuleBodyTest : public PhysicsTest {
 protected:
  // The ground is 1 thick and centred at -0.5, so its top is at y = 0. The capsule's centre is at
  // half its height, 0.9, which puts its lowest point at the object's origin, and the body's y can
  // then be read as the height of its feet.
  void SetUp() override {
    ground = &Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto& o = Object("Hero", {0, 0, 0});
    capsule = &o.AddComponent<engine::CapsuleCollider>();
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.3f);
    capsule->SetCenter({0, 0.9f, 0});
    capsule->SetMaterial(*engine::PhysicsMaterial::Find("Frictionless"));  // it slides on
    body = &Body(o, 70);
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    log = &Log(o);
    // Gives the body time to settle, so the first contact is already in the log when a test
    // starts.
    StepPhysicsSeconds(0.5f);
  }
  // Casts a ray straight down from 5 above the body and returns the height at which it meets the
  // capsule. The ray starts from the body's current position, so it works while the hero slides.
  // With the feet at 0 the result equals the capsule's height.
  float TopOfHero() {
    engine::RaycastHit hit;
    glm::vec3 above = body->transform().position() + glm::vec3(0, 5, 0);
    EXPECT_TRUE(engine::Physics::Raycast(above, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.rigidbody.get(), body);
    return hit.point.y;
  }
  engine::BoxCollider* ground;
  engine::CapsuleCollider* capsule;
  engine::Rigidbody* body;
  EventLog* log;
};

TEST_F(CapsuleBodyTest, ResizingTheCapsuleKeepsTheBodyAndItsContacts) {
  ASSERT_EQ(log->events, (Events{"CollisionEnter Ground"}));
  EXPECT_NEAR(TopOfHero(), 1.8f, 0.02f);
  body->SetVelocity({1, 0, 0});
  // Crouching: a lower capsule centred lower, then a thinner one, then lying along z.
  capsule->SetHeight(1.0f);
  // Height and centre have to change together: half of 1.0 is 0.5, which keeps the feet at 0. A
  // centre left at 0.9 would lift the capsule 0.4 off the ground and end the contact.
  capsule->SetCenter({0, 0.5f, 0});
  // No step was taken since the change, so queries must see the new shape at once.
  EXPECT_NEAR(TopOfHero(), 1.0f, 0.02f);
  StepPhysics(5);
  capsule->SetRadius(0.2f);
  StepPhysics(5);
  // Lying down, the capsule is only as high as its width: radius 0.2 around a centre at 0.2
  // reaches from 0 to 0.4, the height checked at the end. No step runs between the two calls, so
  // the half-changed shape is never simulated.
  capsule->SetDirection(2);
  capsule->SetCenter({0, 0.2f, 0});
  StepPhysicsSeconds(0.5f);
  EXPECT_EQ(log->events, (Events{"CollisionEnter Ground"}));  // no exit, no second enter
  EXPECT_EQ(body->GetComponent<engine::Rigidbody>(), body);
  // At 1 m/s the last half second alone is worth 0.5, and the ten steps before it add the rest.
  // The frictionless material is what keeps the speed up.
  EXPECT_GT(body->transform().position().x, 0.5f);        // it kept moving
  EXPECT_NEAR(body->transform().position().y, 0, 0.02f);  // and standing
  EXPECT_NEAR(TopOfHero(), 0.4f, 0.02f);
}

TEST_F(CapsuleBodyTest, TurningAColliderIntoATriggerAtRunTimeLetsTheBodyFallThrough) {
  // Added after the hero has landed, so this log lacks the first CollisionEnter and starts with
  // the exit.
  auto& groundLog = Log(ground->object());
  // The change ends the solid contact and starts a trigger overlap, hence an exit followed by a
  // trigger enter on both sides.
  ground->isTrigger = true;
  StepPhysicsSeconds(0.5f);
  EXPECT_LT(body->transform().position().y, -0.5f);
  // No TriggerExit is expected: after half a second the capsule has fallen a little over 1, and at
  // 1.8 tall it still overlaps the block, which reaches from -1 to 0.
  EXPECT_EQ(log->events, (Events{"CollisionEnter Ground", "CollisionExit Ground", "TriggerEnter Ground"}));
  EXPECT_EQ(groundLog.events, (Events{"CollisionExit Hero", "TriggerEnter Hero"}));
}

TEST_F(PhysicsTest, MeshCollidersComeFromVerticesOrANamedShape) {
  // The floor is a 10 x 10 square of two triangles, with corners listed so that both face up. The
  // wedge and the box are built from a shape name and a size instead, and the block's object scale
  // must also reach its mesh.
  world.LoadText(R"({"objects": [
    {"name": "Floor", "position": [0, 0, 0], "components": [{"type": "MeshCollider",
      "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]], "triangles": [0, 2, 1, 0, 3, 2]}]},
    {"name": "Ramp", "position": [20, 1, 0], "components": [{"type": "MeshCollider", "shape": "wedge", "size": [2, 2, 2]}]},
    {"name": "Block", "position": [40, 0, 0], "scale": [2, 2, 2],
     "components": [{"type": "MeshCollider", "shape": "box", "center": [0, 0.5, 0], "size": [1, 1, 1]}]}]})");
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({1, 3, 1}, {0, -1, 0}, hit, 5));
  EXPECT_EQ(hit.collider->object().name(), "Floor");
  EXPECT_NEAR(hit.distance, 3, 1e-3);
  ASSERT_TRUE(engine::Physics::Raycast({20, 5, 0.5f}, {0, -1, 0}, hit, 10));  // the slope rises toward +z
  // The wedge is 2 high and centred at y = 1, so it climbs from 0 at z = -1 to 2 at z = 1. At z =
  // 0.5 that gives 1.5, and a rise of 2 over a run of 2 is the 45 degrees used below.
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3);
  EXPECT_NEAR(hit.normal.y, std::cos(45 * engine::math::kDeg2Rad), 1e-3);
  ASSERT_TRUE(engine::Physics::Raycast({40, 5, 0}, {0, -1, 0}, hit, 10));  // scaled: top at 2 x (0.5 + 0.5)
  EXPECT_NEAR(hit.point.y, 2, 1e-3);
}

TEST_F(PhysicsTest, MaterialsSetFrictionAndBounceAndCanChangeAtRunTime) {
  // Friction on a 30 degree ramp: tan 30 = 0.58 needs more than that to hold.
  auto& ramp = Slope("Ramp", 30, 10, 10);
  auto& crate = DynamicBox("Crate", {0, 0, 0}, glm::vec3(0.5f));
  // At z = 5 the slope's surface is 5 x tan 30 = 2.89 high. A crate with half an edge of 0.25,
  // turned with the slope, needs 0.25 / cos 30 = 0.289 above that, so 0.3 sets it down about 0.01
  // clear of the surface.
  crate.transform().SetPositionAndRotation({0, 5 * std::tan(30 * engine::math::kDeg2Rad) + 0.3f, 5}, Pitch(-30));
  auto& box = *crate.GetComponent<engine::BoxCollider>();
  box.SetMaterial(*engine::PhysicsMaterial::Find("HighFriction"));
  StepPhysicsSeconds(1);
  // Taken after a second of settling, so the drop onto the ramp does not count as sliding.
  glm::vec3 held = crate.transform().position();
  StepPhysicsSeconds(0.5f);
  EXPECT_LT(glm::length(crate.transform().position() - held), 0.01f);
  box.SetMaterial(*engine::PhysicsMaterial::Find("Frictionless"));  // Minimum wins over Average
  StepPhysicsSeconds(0.5f);
  // Without friction, half a second on a 30 degree slope covers roughly 0.5 in z, so 0.3 leaves
  // room.
  EXPECT_LT(crate.transform().position().z, held.z - 0.3f);  // sliding down toward -z
  (void)ramp;

  // Bounce: a ball of Bouncy material comes back up most of the way.
  Box("Ground", {50, -0.5f, 0}, {10, 1, 10});
  auto& ball = DynamicSphere("Ball", {50, 2.5f, 0}, 0.5f);
  ball.GetComponent<engine::Collider>()->SetMaterial(*engine::PhysicsMaterial::Find("Bouncy"));
  float highest = 0;
  bool fell = false;
  for (int i = 0; i < 100; ++i) {
    StepPhysics(1);
    float y = ball.transform().position().y;
    // The resting ball has its centre at 0.5, so below 0.7 it is at the ground. Heights count only
    // from then on; otherwise the starting height of 2.5 would pass the test without a bounce.
    if (y < 0.7f) fell = true;
    if (fell) highest = std::max(highest, y);
  }
  // The centre drops 2, from 2.5 to 0.5, and must regain more than 1.5 of it.
  EXPECT_GT(highest, 2.0f);
}

TEST(PhysicsMaterialTest, CombineModesFollowThePriorityOfTheTwoSurfaces) {
  using C = engine::PhysicsCombine;
  struct Case {
    C a, b;
    float expected;  // for 0.2 and 0.6
  };
  // One mode is picked for the pair and applied to both values. Maximum wins over Minimum and
  // Multiply, and both of those win over Average: Multiply with Average gives 0.2 x 0.6 = 0.12,
  // but Multiply with Maximum gives 0.6.
  const Case cases[] = {{C::Average, C::Average, 0.4f},
                        {C::Average, C::Minimum, 0.2f},
                        {C::Maximum, C::Minimum, 0.6f},
                        {C::Multiply, C::Average, 0.12f},
                        {C::Multiply, C::Maximum, 0.6f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::PhysicsMaterial::Combine(0.2f, c.a, 0.6f, c.b), c.expected, 1e-6);
    // The same pair with the surfaces swapped: which collider comes first must not matter.
    EXPECT_NEAR(engine::PhysicsMaterial::Combine(0.6f, c.b, 0.2f, c.a), c.expected, 1e-6);
  }
}

TEST_F(PhysicsTest, AMaterialFieldNamesALibraryMaterialAndMayOverrideIt) {
  // A starts from a library material and replaces one value, B gives a value without a name, and C
  // has no material at all.
  world.LoadText(R"({"objects": [
    {"name": "A", "components": [{"type": "BoxCollider", "material": {"name": "Ice", "bounciness": 0.5}}]},
    {"name": "B", "components": [{"type": "BoxCollider", "material": {"dynamicFriction": 0.3}}]},
    {"name": "C", "components": [{"type": "BoxCollider"}]}]})");
  const auto& a = scene().Find("A")->GetComponent<engine::Collider>()->material();
  const auto& b = scene().Find("B")->GetComponent<engine::Collider>()->material();
  const auto& c = scene().Find("C")->GetComponent<engine::Collider>()->material();
  EXPECT_EQ(a.name, "Ice");
  EXPECT_EQ(a.dynamicFriction, engine::PhysicsMaterial::Find("Ice")->dynamicFriction);
  EXPECT_EQ(a.bounciness, 0.5f);
  EXPECT_FALSE(a.none);
  EXPECT_EQ(b.dynamicFriction, 0.3f);
  // A field the file leaves out keeps its default, here 0.6.
  EXPECT_EQ(b.staticFriction, 0.6f);
  // Having no material is a state of its own, kept apart from a material whose values happen to be
  // the defaults.
  EXPECT_TRUE(c.none);
  // A copy keeps each, none included.
  auto& copy = scene().Instantiate(*scene().Find("C"));
  EXPECT_TRUE(copy.GetComponent<engine::Collider>()->material().none);
  auto& copyA = scene().Instantiate(*scene().Find("A"));
  EXPECT_EQ(copyA.GetComponent<engine::Collider>()->material(), a);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, DebugLinesShowCollidersAndQueriesOnlyWhenEnabled) {
  Box("Crate", {0, 0, 5}, glm::vec3(1));
  DynamicSphere("Ball", {3, 0, 0}, 0.5f);
  StepPhysics(1);
  // Empties the shared list first, so the counts below cover only what this test draws.
  engine::DebugLines::Clear();
  physics().AfterLateFrame();
  EXPECT_TRUE(engine::DebugLines::Lines().empty());  // off by default

  engine::DebugLines::SetEnabled(true);
  physics().AfterLateFrame();
  size_t outlines = engine::DebugLines::Lines().size();
  // 12 edges plus 3 circles of 16 segments make 60 lines.
  EXPECT_EQ(outlines, 12u + 3 * 16u);  // a box's edges and a sphere's three circles
  engine::RaycastHit hit;
  engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10);
  EXPECT_EQ(engine::DebugLines::Lines().size(), outlines);  // queries are drawn only when asked for
  engine::Physics::SetDebugDrawQueries(true);
  // The ray meets the crate's near face at z = 4.5, within its length of 10. The hit is needed for
  // the second line, the normal.
  engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10);
  EXPECT_EQ(engine::DebugLines::Lines().size(), outlines + 2);  // the ray and the hit normal
  // Both switches are global, so they are turned off again for the tests that follow.
  engine::Physics::SetDebugDrawQueries(false);
  engine::DebugLines::SetEnabled(false);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, ACollidersBodyFollowsItsPlaceInTheHierarchy) {
  auto& cart = DynamicBox("Cart", {0, 10, 0}, glm::vec3(1));
  // Without gravity the cart stays at y = 10 and moves only along z.
  cart.SetUseGravity(false);
  auto& crate = Box("Crate", {3, 10, 0}, glm::vec3(1));
  StepPhysics(1);
  EXPECT_EQ(crate.attachedRigidbody(), nullptr);
  // Parenting makes the crate's shape part of the cart's body, and taking the parent away makes it
  // static again. The crate has no Rigidbody of its own at any point.
  crate.transform().SetParent(&cart.transform());
  cart.SetVelocity({0, 0, 1});
  StepPhysicsSeconds(1);
  EXPECT_EQ(crate.attachedRigidbody(), &cart);
  // 1 m/s for one second. After the crate is released the cart drives on for another second, while
  // the crate must stay at z = 1.
  EXPECT_NEAR(crate.transform().position().z, 1, 0.02f);  // carried as part of the cart
  crate.transform().SetParent(nullptr);
  StepPhysicsSeconds(1);
  EXPECT_EQ(crate.attachedRigidbody(), nullptr);
  EXPECT_NEAR(crate.transform().position().z, 1, 0.02f);  // left behind, static
  engine::RaycastHit hit;
  // Checks that the physics shape was left at the same place as the transform: the ray at x = 3, z
  // = 1 meets the crate's top at 10.5.
  ASSERT_TRUE(engine::Physics::Raycast({3, 20, 1}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(hit.collider.get(), &crate);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, MeshCollidersMoveWithDynamicBodiesOnlyWhenConvex) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  // Makes a unit cube 3 above the ground. The two cubes differ only in the convex flag, so any
  // difference in how they fall comes from it.
  auto make = [&](const char* name, float x, bool convex) -> engine::Rigidbody& {
    auto& o = Object(name, {x, 3, 0});
    auto& mesh = o.AddComponent<engine::MeshCollider>();
    mesh.SetShape("box", glm::vec3(1));
    mesh.SetConvex(convex);
    return Body(o);
  };
  engine::LogCapture log;
  testing_support::ExpectLoggedError nonConvex(
      "MeshCollider on \"Solid\": a non-convex mesh cannot move with a dynamic Rigidbody");
  auto& hull = make("Hull", 0, true);
  auto& solid = make("Solid", 5, false);
  StepPhysicsSeconds(2);
  EXPECT_NEAR(hull.transform().position().y, 0.5f, 0.03f);  // landed on its hull
  // The ground lies under x = 5 too, so the cube would have landed if its mesh were in use. Two
  // seconds of free fall take it far past -5.
  EXPECT_LT(solid.transform().position().y, -5);            // nothing to land on
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "MeshCollider on \"Solid\": a non-convex mesh cannot move with a dynamic Rigidbody"));
  // Kinematic, the triangle mesh is used.
  solid.SetKinematic(true);
  // Puts the cube back on the ground after its fall. Centred at 0.5, its top is at 1, which the
  // ray finds without a step in between.
  solid.transform().SetPosition({5, 0.5f, 0});
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({5, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.rigidbody.get(), &solid);
  EXPECT_NEAR(hit.point.y, 1, 1e-3);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, BoundsAreTheWorldBoxAroundTheShapeTurnedAndScaled) {
  engine::BoxCollider& flat = Box("Flat", {1, 2, 3}, {2, 0.5f, 4});
  glm::vec3 lo, hi;
  // Half the size on each side of the centre: x is 1 - 1 to 1 + 1, y is 2 - 0.25 to 2 + 0.25 and z
  // is 3 - 2 to 3 + 2.
  flat.GetBounds(lo, hi);
  EXPECT_NEAR(glm::distance(lo, glm::vec3(0, 1.75f, 1)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(hi, glm::vec3(2, 2.25f, 5)), 0.0f, 1e-4f);
  // A quarter turn about up swaps the box's width and depth; scale doubles its height.
  engine::BoxCollider& turned =
      Box("Turned", {0, 0, 0}, {2, 0.5f, 4}, 0, engine::math::AngleAxis(90, engine::math::kUp));
  turned.transform().SetLocalScale({1, 2, 1});
  // No step is taken after the scale changes, so the bounds must come from the current transform.
  // The half sizes 1, 0.25 and 2 become 2, 0.5 and 1.
  turned.GetBounds(lo, hi);
  EXPECT_NEAR(glm::distance(lo, glm::vec3(-2, -0.5f, -1)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(hi, glm::vec3(2, 0.5f, 1)), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
