// Joints holding their limits, and the ragdoll built over a humanoid skeleton of plain objects.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Ragdoll.h"

namespace physics_test {
namespace {

using engine::math::kDeg2Rad;

// A 1 m bar hanging from the point it is jointed at (its object's origin).
engine::Rigidbody& Bar(PhysicsTest& t, engine::SceneObject& o) {
  // The box is centred half a metre below the origin and so spans y = 0 to -1, which puts the
  // object's origin, where the joint holds it, at the bar's upper end.
  auto& box = o.AddComponent<engine::BoxCollider>();
  box.SetSize({0.1f, 1, 0.1f});
  box.SetCenter({0, -0.5f, 0});
  auto& rb = o.AddComponent<engine::Rigidbody>();
  // Without drag the swing loses no speed on its way to the limit.
  rb.SetAngularDrag(0);
  (void)t;
  return rb;
}

// The bar's swing away from hanging straight down, in degrees, about `axis`.
float Swing(const engine::Rigidbody& rb, const glm::vec3& axis) {
  // Turns the down direction with the body and measures it against the world's. A bar turned 30
  // degrees about +z has its lower end toward +x and reads +30.
  glm::vec3 down = rb.transform().rotation() * engine::math::kDown;
  return engine::math::SignedAngle(engine::math::kDown, down, axis);
}

TEST_F(PhysicsTest, AHingeTurnsAboutItsAxisOnlyAndHoldsItsLimits) {
  auto& o = Object("Pendulum", {0, 5, 0});
  auto& rb = Bar(*this, o);
  auto& hinge = o.AddComponent<engine::HingeJoint>();
  hinge.axis = {0, 0, 1};
  hinge.useLimits = true;
  hinge.minAngle = -30;
  hinge.maxAngle = 30;
  // The joint's fields are set before this first step, and after it the joint must report itself
  // built.
  StepPhysics(1);
  ASSERT_TRUE(hinge.built());
  // Turning at 4 rad/s about the pin (not about its middle, which the pin would mostly undo): far
  // more than it needs to reach the limit.
  rb.SetAngularVelocity({0, 0, 4});
  // The bar's middle is 0.5 m below the pin, so at 4 rad/s it moves at 4 * 0.5 = 2 m/s, toward +x
  // for a positive turn about z. Setting both velocities together makes the motion agree with the
  // pin from the start.
  rb.SetVelocity({2, 0, 0});
  StepPhysics(2);
  // Two steps turn the bar about 4 * 0.04 = 0.16 rad, or 9 degrees. That is still short of the
  // limit, so the sign is read from free motion.
  EXPECT_GT(hinge.angle(), 0) << "angles count the way AngleAxis turns about the axis";
  EXPECT_NEAR(hinge.angle(), Swing(rb, {0, 0, 1}), 0.5f);
  float widest = 0;
  for (int i = 0; i < 150; ++i) {
    StepPhysics(1);
    // The absolute value covers both limits, since the bar may swing back and reach the other side
    // within these 3 s.
    widest = std::max(widest, std::fabs(Swing(rb, {0, 0, 1})));
    ASSERT_LT(std::fabs(rb.transform().rotation().x), 0.02f);                            // no turning about x
    ASSERT_NEAR(glm::length(rb.transform().position() - glm::vec3(0, 5, 0)), 0, 0.03f);  // stays on its pin
  }
  EXPECT_GT(widest, 28);  // the limit was reached
  // By 30 degrees gravity has slowed the bar to about 3.5 rad/s, which is 4 degrees in one step of
  // 0.02 s.
  EXPECT_LT(widest, 34);  // and held, give or take one step's turn at the impact
}

TEST_F(PhysicsTest, AConeTwistJointKeepsTheSwingInsideItsCone) {
  auto& top = DynamicBox("Top", {0, 5, 0}, glm::vec3(0.2f));
  // Kinematic, so the limb's weight and swing cannot pull it away. Its lower face is at y = 4.9,
  // where the limb's origin is.
  top.SetKinematic(true);
  auto& o = Object("Limb", {0, 4.9f, 0});
  auto& rb = Bar(*this, o);
  auto& cone = o.AddComponent<engine::ConeTwistJoint>();
  cone.connectedBody = &top;
  cone.axis = {0, -1, 0};
  cone.swingAxis = {0, 0, 1};
  // Equal spans make the cone round, so one bound on the total lean is enough whichever way the
  // limb swings.
  cone.swingSpan1 = 20;
  cone.swingSpan2 = 20;
  cone.twistSpan = 10;
  StepPhysics(1);
  // Equal turns about x and z send the limb diagonally, between the two swing directions.
  rb.SetAngularVelocity({8, 0, 8});
  float widest = 0;
  for (int i = 0; i < 150; ++i) {
    StepPhysics(1);
    glm::vec3 down = rb.transform().rotation() * engine::math::kDown;
    // Angle has no sign, so this is the lean away from straight down in whatever direction.
    widest = std::max(widest, engine::math::Angle(engine::math::kDown, down));
  }
  EXPECT_GT(widest, 15);
  EXPECT_LT(widest, 24);
  // Moving the kinematic top carries the limb along.
  top.transform().SetPosition({3, 5, 0});
  StepPhysicsSeconds(1);
  // The body's origin is the jointed end, so any swing left over from the move hardly shifts this
  // position.
  EXPECT_NEAR(rb.transform().position().x, 3, 0.1f);
}

// A humanoid skeleton of plain objects under a character standing on the ground with its capsule.
class RagdollTest : public PhysicsTest {
 protected:
  void SetUp() override {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    character = &Object("Character", {0, 0, 0});
    auto& capsule = character->AddComponent<engine::CapsuleCollider>();
    // With its centre at 0.9 the capsule spans y = 0 to 1.8, so the character's origin is at its
    // feet, on the ground.
    capsule.SetHeight(1.8f);
    capsule.SetRadius(0.3f);
    capsule.SetCenter({0, 0.9f, 0});
    body = &Body(*character, 70);
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  }
  void Skeleton(bool arms = true) {
    auto bone = [&](const char* name, const char* parent, glm::vec3 at) {
      // A null parent means the character itself. Others are looked up by name below it, so a
      // parent bone must be made before its children. The positions are in world space, not
      // relative to the parent.
      engine::Transform* p = parent ? character->transform().Find(parent) : &character->transform();
      Object(name, at, engine::math::kIdentity, 0, p);
    };
    bone("Hips", nullptr, {0, 1.0f, 0});
    bone("Spine", "Hips", {0, 1.15f, 0});
    bone("Chest", "Spine", {0, 1.35f, 0});
    bone("Neck", "Chest", {0, 1.55f, 0});
    bone("Head", "Neck", {0, 1.65f, 0});
    // The side is the sign of x: the left upper arm goes to x = -0.2, the right one to 0.2.
    for (float side : {-1.0f, 1.0f}) {
      std::string s = side < 0 ? "Left" : "Right";
      if (arms) {
        bone((s + "UpperArm").c_str(), "Chest", {0.2f * side, 1.5f, 0});
        bone((s + "LowerArm").c_str(), (s + "UpperArm").c_str(), {0.48f * side, 1.5f, 0});
        bone((s + "Hand").c_str(), (s + "LowerArm").c_str(), {0.74f * side, 1.5f, 0});
      }
      bone((s + "UpperLeg").c_str(), "Hips", {0.1f * side, 0.95f, 0});
      bone((s + "LowerLeg").c_str(), (s + "UpperLeg").c_str(), {0.1f * side, 0.52f, 0});
      bone((s + "Foot").c_str(), (s + "LowerLeg").c_str(), {0.1f * side, 0.08f, 0});
    }
  }
  // Call Skeleton first, since the bodies are made over the bones that exist. The step lets the
  // ragdoll build, so callers can read bodies() straight away.
  engine::Ragdoll& MakeRagdoll() {
    auto& r = character->AddComponent<engine::Ragdoll>();
    StepPhysics(1);
    return r;
  }
  engine::SceneObject* character;
  engine::Rigidbody* body;
};

TEST_F(RagdollTest, BuildsKinematicBodiesOverTheBonesPelvisFirst) {
  Skeleton();
  auto& ragdoll = MakeRagdoll();
  // Skeleton makes 17 bones, so at least six of them have no body of their own.
  ASSERT_EQ(ragdoll.bodies().size(), 11u);
  EXPECT_EQ(ragdoll.bodies()[0]->object().name(), "Hips");
  EXPECT_EQ(ragdoll.bodies()[1]->object().name(), "Spine");
  for (auto& b : ragdoll.bodies()) {
    SCOPED_TRACE(b->object().name());
    EXPECT_TRUE(b->isKinematic());
    EXPECT_TRUE(b->GetComponent<engine::Collider>());
  }
  EXPECT_TRUE(character->transform().Find("Head")->object().GetComponent<engine::SphereCollider>());
  EXPECT_TRUE(character->transform().Find("Hips")->object().GetComponent<engine::BoxCollider>());
  EXPECT_TRUE(character->transform().Find("LeftLowerLeg")->object().GetComponent<engine::HingeJoint>());
  EXPECT_TRUE(character->transform().Find("LeftUpperArm")->object().GetComponent<engine::ConeTwistJoint>());
  // The pelvis is the root of the chain and has no joint; the limbs checked above carry the joint
  // on the child bone.
  EXPECT_FALSE(character->transform().Find("Hips")->object().GetComponent<engine::Joint>());
  float mass = 0;
  for (auto& b : ragdoll.bodies()) mass += b->mass;
  EXPECT_NEAR(mass, ragdoll.totalMass, 1e-3);
  // The bones overlap the character's capsule without pushing it, and follow it when it moves.
  StepPhysicsSeconds(1);
  EXPECT_NEAR(glm::length(body->transform().position()), 0, 0.01f);
  body->transform().SetPosition({2, 0, 0});
  StepPhysics(2);
  bool head = false;
  // All hits are needed because the character's own capsule, 1.8 m tall, also lies in the ray's
  // way. The flag stays false if the head's collider is missing or was left behind at x = 0.
  for (auto& hit : engine::Physics::RaycastAll({2, 1.68f, 3}, {0, 0, -1}, 5))
    if (hit.collider->object().name() == "Head") head = std::fabs(hit.point.x - 2) < 0.01f;
  EXPECT_TRUE(head);
}

TEST_F(RagdollTest, SwitchedOnItFallsToTheGroundWithinItsJointLimits) {
  Skeleton();
  auto& ragdoll = MakeRagdoll();
  ragdoll.EnableRagdoll({0, 0, 3});
  EXPECT_TRUE(ragdoll.ragdollActive());
  for (auto& b : ragdoll.bodies()) EXPECT_FALSE(b->isKinematic());
  StepPhysicsSeconds(3);
  for (auto& b : ragdoll.bodies()) {
    SCOPED_TRACE(b->object().name());
    float y = b->transform().position().y;
    EXPECT_GT(y, -0.05f);
    // The pelvis started at 1.0 and the spine at 1.15, so they must have come down. The lower
    // bound catches bodies sinking into the ground.
    EXPECT_LT(y, 0.7f);
  }
  EXPECT_GT(ragdoll.bodies()[0]->transform().position().z, 0.3f);  // launched forward
  for (const char* knee : {"LeftLowerLeg", "RightLowerLeg"}) {
    auto* hinge = character->transform().Find(knee)->object().GetComponent<engine::HingeJoint>();
    // The knee's hinge is checked for null before built() is called on it, and the assertion stops
    // the test before the angle is read.
    ASSERT_TRUE(hinge && hinge->built());
    // The range comes from the hinge itself, with 5 degrees of slack for a joint that gives a
    // little under load.
    EXPECT_GE(hinge->angle(), hinge->minAngle - 5);
    EXPECT_LE(hinge->angle(), hinge->maxAngle + 5);
  }
  ragdoll.DisableRagdoll();
  for (auto& b : ragdoll.bodies()) EXPECT_TRUE(b->isKinematic());
}

TEST_F(RagdollTest, MissingBonesLeaveOutTheirBodies) {
  Skeleton(false);
  auto& ragdoll = MakeRagdoll();
  // Leaving out the arms drops six bones but four bodies, 11 to 7, so the hands had none of their
  // own.
  EXPECT_EQ(ragdoll.bodies().size(), 7u);
  EXPECT_EQ(ragdoll.bodies()[0]->object().name(), "Hips");
}

}  // namespace
}  // namespace physics_test
