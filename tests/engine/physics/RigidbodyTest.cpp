// Rigid bodies against known answers: free fall, gravity switches and world gravity, per-axis
// freezes, force modes, drag, kinematic platforms carrying what stands on them, teleports,
// refused bad values, sleep and interpolation.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "support/LogExpectations.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::RigidbodyConstraints;

// One physics step in seconds. Expected values and tolerances below are built from it, so it must
// match the step that StepPhysics advances by; one simulated second is then 50 steps, the exponent
// the drag test uses.
constexpr float kStep = 0.02f;

TEST_F(PhysicsTest, ABodyDroppedFromTenMetresLandsWhenFreeFallSays) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto& ball = DynamicSphere("Ball", {0, 10.5f, 0}, 0.5f);  // its bottom 10 m up
  auto& log = Log(ball.object());
  // Time to fall h from rest is sqrt(2h / g): sqrt(20 / 9.81) is about 1.43 s.
  const float fall = std::sqrt(2 * 10 / 9.81f);
  float landed = -1;
  // 150 steps are 3 s, about twice the expected fall. If the ball never arrives, landed keeps its
  // -1 and the comparison after the loop fails instead of the loop running on.
  for (int i = 0; i < 150 && landed < 0; ++i) {
    StepPhysics(1);
    if (ball.transform().position().y - 0.5f <= 0.01f) landed = engine::Time::fixedTime();
  }
  EXPECT_NEAR(landed, fall, kStep);
  StepPhysicsSeconds(0.2f);
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.front(), "CollisionEnter Ground");
  // The contact may be reported a step to either side of the computed moment; the extra 1e-4
  // absorbs rounding in the accumulated clock.
  EXPECT_NEAR(log.times.front(), fall, kStep + 1e-4f);
  StepPhysicsSeconds(1);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);               // at rest on the ground
  EXPECT_NEAR(log.lastCollision.contacts.front().normal.y, 1.0f, 1e-3);  // the ground pushes up
  // A resting contact cancels one step of gravity: for 1 kg that is 9.81 * 0.02, about 0.196.
  EXPECT_NEAR(log.lastCollision.impulse.y, 9.81f * kStep, 0.05f);        // holding its weight
}

TEST_F(PhysicsTest, KinematicBodiesAndBodiesWithoutGravityStayUnlessMoved) {
  auto& kinematic = DynamicBox("Kinematic", {0, 5, 0}, glm::vec3(1));
  kinematic.SetKinematic(true);
  auto& floating = DynamicBox("Floating", {5, 5, 0}, glm::vec3(1));
  floating.SetUseGravity(false);
  auto& drifting = DynamicBox("Drifting", {10, 5, 0}, glm::vec3(1));
  drifting.SetUseGravity(false);
  drifting.SetVelocity({1, 0, 0});
  StepPhysicsSeconds(1);
  EXPECT_NEAR(kinematic.transform().position().y, 5, 1e-5);
  EXPECT_NEAR(floating.transform().position().y, 5, 1e-5);
  EXPECT_NEAR(drifting.transform().position().x, 11, 1e-3);
  EXPECT_NEAR(drifting.velocity().x, 1, 1e-4);
  // Gravity back on: it falls from where it is.
  floating.SetUseGravity(true);
  StepPhysicsSeconds(0.5f);
  EXPECT_NEAR(floating.velocity().y, -9.81f * 0.5f, 0.01f);
  // Kinematic and back: stopped, then falling again.
  floating.SetKinematic(true);
  // Read after the switch to kinematic, while the body still had about 4.9 m/s of fall from the
  // half second before. Any of that speed surviving the switch would show as a lower y.
  float y = floating.transform().position().y;
  StepPhysicsSeconds(0.2f);
  EXPECT_NEAR(floating.transform().position().y, y, 1e-5);
  floating.SetKinematic(false);
  StepPhysicsSeconds(0.2f);
  // Ten steps from rest fall about 0.2 m, so a drop of 0.1 m proves gravity acts again without
  // depending on the exact integration.
  EXPECT_LT(floating.transform().position().y, y - 0.1f);
}

TEST_F(PhysicsTest, WorldGravityCanChangeAtAnyTime) {
  EXPECT_EQ(physics().gravity(), glm::vec3(0, -9.81f, 0));
  auto& early = DynamicSphere("Early", {0, 100, 0}, 0.5f);
  StepPhysics(1);
  engine::Physics::SetGravity({0, -19.6f, 0});
  auto& late = DynamicSphere("Late", {5, 100, 0}, 0.5f);
  auto& off = DynamicSphere("Off", {10, 100, 0}, 0.5f);
  off.SetUseGravity(false);
  // Clears the speed gained in the one step under the old gravity, so that early and late both
  // start from rest and must reach the same -19.6 * 0.5 = -9.8 m/s.
  early.SetVelocity({0, 0, 0});
  StepPhysicsSeconds(0.5f);
  EXPECT_NEAR(early.velocity().y, -9.8f, 0.02f);
  EXPECT_NEAR(late.velocity().y, -9.8f, 0.02f);
  EXPECT_EQ(off.velocity().y, 0.0f);
  engine::Physics::SetGravity({0, 0, 0});
  // With gravity at zero the bodies keep falling at the speed they had; only the acceleration
  // ends, so the velocity is compared with this copy and not with zero.
  glm::vec3 v = early.velocity();
  StepPhysicsSeconds(0.2f);
  EXPECT_NEAR(early.velocity().y, v.y, 1e-4);
}

TEST_F(PhysicsTest, FrozenAxesHoldAndClearingThemFreesTheBody) {
  struct Case {
    const char* label;
    RigidbodyConstraints freeze;
    glm::vec3 velocity;
    glm::vec3 expectedMove;  // after 0.5 s under gravity
  };
  // The fall of 1.26 m lies between two results: the exact g * t² / 2 gives 1.226, while 25 steps
  // that update velocity before position give 9.81 * 0.02² * 325 = 1.275. The y tolerance of 0.03
  // accepts the stepped value.
  const Case cases[] = {
      {"none", RigidbodyConstraints::None, {1, 0, 1}, {0.5f, -1.26f, 0.5f}},
      {"y frozen", RigidbodyConstraints::FreezePositionY, {1, 0, 1}, {0.5f, 0, 0.5f}},
      {"x frozen", RigidbodyConstraints::FreezePositionX, {1, 0, 1}, {0, -1.26f, 0.5f}},
      {"all positions", RigidbodyConstraints::FreezePosition, {1, 0, 1}, {0, 0, 0}},
  };
  // Bodies from earlier cases stay in the world and keep moving, so each new one starts 5 m
  // further along x to keep them from touching.
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto& rb = DynamicSphere(c.label, {x, 50, 0}, 0.5f);
    rb.SetConstraints(c.freeze);
    rb.SetVelocity(c.velocity);
    glm::vec3 start = rb.transform().position();
    StepPhysicsSeconds(0.5f);
    glm::vec3 moved = rb.transform().position() - start;
    EXPECT_NEAR(moved.x, c.expectedMove.x, 0.02f);
    EXPECT_NEAR(moved.y, c.expectedMove.y, 0.03f);
    EXPECT_NEAR(moved.z, c.expectedMove.z, 0.02f);
    x += 5;
  }
  // Rotation: a push off the centre spins a free box, not a frozen one, until the freeze is cleared.
  auto& spinner = DynamicBox("Spinner", {0, 80, 0}, glm::vec3(1));
  spinner.SetUseGravity(false);
  spinner.SetConstraints(RigidbodyConstraints::FreezeRotation);
  spinner.AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
  StepPhysics(5);
  EXPECT_LT(glm::length(spinner.angularVelocity()), 1e-5f);
  EXPECT_LT(engine::math::Angle(spinner.transform().rotation(), engine::math::kIdentity), 1e-3f);
  spinner.SetConstraints(RigidbodyConstraints::None);
  spinner.AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
  StepPhysics(5);
  // A push along +z at a point on the +x side gives a torque about -y, hence the absolute value.
  EXPECT_GT(std::fabs(spinner.angularVelocity().y), 0.5f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByMassAndStep) {
  struct Case {
    ForceMode mode;
    float expectedDeltaV;  // for 10 units on a 2 kg body over one 0.02 s step
  };
  // Force is divided by mass and scaled by the step (0.1), Acceleration only scaled by the step
  // (0.2), Impulse only divided by mass (5), and VelocityChange is taken as it is (10). The 2 kg
  // mass keeps all four results distinct.
  const Case cases[] = {{ForceMode::Force, 10 / 2.0f * kStep},
                        {ForceMode::Acceleration, 10 * kStep},
                        {ForceMode::Impulse, 10 / 2.0f},
                        {ForceMode::VelocityChange, 10}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto& rb = DynamicSphere("Pushed", {x, 10, 0}, 0.5f, 2.0f);
    rb.SetUseGravity(false);
    StepPhysics(1);
    rb.AddForce({10, 0, 0}, c.mode);
    StepPhysics(1);
    EXPECT_NEAR(rb.velocity().x, c.expectedDeltaV, 1e-4);
    StepPhysics(1);  // forces last one step; impulses do not repeat
    EXPECT_NEAR(rb.velocity().x, c.expectedDeltaV, 1e-4);
    x += 5;
  }
  // Torque: an angular velocity change leaves the inertia out.
  auto& rb = DynamicBox("Turned", {0, 20, 0}, glm::vec3(1), 3.0f);
  rb.SetUseGravity(false);
  // Drag would take its share within the very step that is measured, and the tolerance of 1e-3 has
  // no room for it.
  rb.SetAngularDrag(0);
  rb.AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  StepPhysics(1);
  EXPECT_NEAR(rb.angularVelocity().y, 2, 1e-3);
}

TEST_F(PhysicsTest, DragSlowsABodyByItsShareEachStep) {
  auto& rb = DynamicSphere("Dragged", {0, 10, 0}, 0.5f);
  rb.SetUseGravity(false);
  rb.SetDrag(1);
  rb.SetVelocity({10, 0, 0});
  StepPhysicsSeconds(1);
  // Each step keeps 1 - 1 * 0.02 = 0.98 of the speed, so 50 steps leave about 3.64 m/s. Continuous
  // decay would leave 10 / e, about 3.68, which the tolerance of 0.01 tells apart.
  EXPECT_NEAR(rb.velocity().x, 10 * std::pow(1 - 1 * kStep, 50), 0.01f);
}

// Moves its kinematic body along +x at 1 m/s, one MovePosition per physics step.
class Conveyor : public engine::Component {
 public:
  // Must be set before the next physics step, because OnPhysicsStep dereferences it without a
  // check.
  engine::Rigidbody* body = nullptr;
  // The target starts from the body's own physics position, so every step adds 0.02 m to wherever
  // the last one ended.
  void OnPhysicsStep() override { body->MovePosition(body->position() + glm::vec3(1, 0, 0) * kStep); }
};

TEST_F(PhysicsTest, AKinematicPlatformCarriesWhatStandsOnItAndTriggersSeeItPass) {
  auto& platform = DynamicBox("Platform", {0, 0, 0}, {4, 0.5f, 4});
  platform.SetKinematic(true);
  // The crate's bottom, 0.5 - 0.25, meets the platform's top at y = 0.25, so it starts in contact
  // and does not drop.
  auto& crate = DynamicBox("Crate", {0, 0.5f, 0}, glm::vec3(0.5f));
  // The gate spans x = 3.4 to 3.6. The platform's edge starts at 2 and gets there, while the
  // crate's edge only goes from 0.25 to about 2.25 in the two seconds, so the first event has to
  // be the platform's.
  auto& gate = Trigger("Gate", {3.5f, 0, 0}, {0.2f, 2, 6});
  auto& gateLog = Log(gate.object());
  StepPhysicsSeconds(0.5f);  // settle
  float startX = crate.transform().position().x;
  float startTime = engine::Time::fixedTime();
  platform.object().AddComponent<Conveyor>().body = &platform;
  StepPhysicsSeconds(2);
  EXPECT_NEAR(platform.transform().position().x, 2, 0.03f);
  // Looser than the platform's own tolerance, since the crate is moved only by friction and may
  // slip when the platform starts at full speed.
  EXPECT_NEAR(crate.transform().position().x - startX, 2, 0.2f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(platform.velocity().x, 1, 1e-3);  // Bullet works it out from the moves
  ASSERT_FALSE(gateLog.events.empty());
  EXPECT_EQ(gateLog.events.front(), "TriggerEnter Platform");
  EXPECT_NEAR(gateLog.times.front() - startTime, 1.4f, kStep + 1e-3f);  // its edge reaches x = 3.4 after 1.4 s
}

// Turns its kinematic body about up at 90 degrees a second, one MoveRotation per physics step.
class Turntable : public engine::Component {
 public:
  engine::Rigidbody* body = nullptr;
  void OnPhysicsStep() override {
    // 90 * 0.02 is 1.8 degrees a step, which makes a quarter turn in 50 steps.
    body->MoveRotation(body->rotation() * engine::math::AngleAxis(90 * kStep, {0, 1, 0}));
  }
};

TEST_F(PhysicsTest, MoveRotationTurnsAKinematicBodyAndWhatStandsOnIt) {
  auto& table = DynamicBox("Table", {0, 0, 0}, {6, 0.5f, 6});
  table.SetKinematic(true);
  // Two metres from the axis on a table reaching three, so the crate has room to be carried round
  // and to slide outwards a little.
  auto& crate = DynamicBox("Crate", {2, 0.5f, 0}, glm::vec3(0.5f));
  StepPhysicsSeconds(0.5f);
  glm::vec3 from = crate.transform().position();
  table.object().AddComponent<Turntable>().body = &table;
  StepPhysicsSeconds(1);
  EXPECT_NEAR(engine::math::SignedAngle({1, 0, 0}, table.transform().rotation() * glm::vec3(1, 0, 0), {0, 1, 0}), 90,
              1.0f);
  // The turn is given in degrees but angular velocity is read in radians: 90 degrees a second is
  // pi / 2.
  EXPECT_NEAR(table.angularVelocity().y, engine::math::kPi / 2, 0.01f);
  glm::vec3 to = crate.transform().position();
  // Drops the height so that the angle and the radius are measured in the plane of the table.
  from.y = to.y = 0;
  // Carried round by friction, slipping while the table's sudden start catches it up.
  float carried = engine::math::SignedAngle(from, to, {0, 1, 0});
  EXPECT_GT(carried, 45);
  EXPECT_LT(carried, 92);
  EXPECT_NEAR(glm::length(to), 2, 0.3f);
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsABody) {
  auto& rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
  rb.SetUseGravity(false);
  rb.SetVelocity({0, 0, 1});
  StepPhysics(1);
  rb.transform().SetPosition({5, 20, 0});
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({5, 30, 0}, {0, -1, 0}, hit, 20));  // queries see the move at once
  EXPECT_EQ(hit.rigidbody.get(), &rb);
  // The ray starts at y = 30 and the moved sphere's top is at 20 + 0.5, with no physics step in
  // between. The old position would not be hit at all.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3);
  StepPhysics(1);
  EXPECT_NEAR(rb.transform().position().x, 5, 1e-5);
  // The teleport put z back to 0, so only the one step at 1 m/s since then counts, not the step
  // before it.
  EXPECT_NEAR(rb.transform().position().z, kStep, 1e-5);
  EXPECT_NEAR(rb.velocity().z, 1, 1e-5);  // a teleport keeps the velocity
}

TEST_F(PhysicsTest, NonFiniteValuesAreRefusedAndTheBodyKeepsItsLastValidState) {
  auto& rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f, 2.0f);
  rb.SetUseGravity(false);
  rb.SetVelocity({1, 0, 0});
  StepPhysics(1);
  engine::LogCapture log;
  testing_support::ExpectLoggedError refused("Rigidbody on \"Ball\": refused"), mass("Rigidbody on \"Ball\": mass -1");
  const float nan = std::nanf("");
  rb.SetVelocity({nan, 0, 0});
  rb.AddForce({0, INFINITY, 0});
  rb.MovePosition({nan, 0, 0});
  rb.mass = -1;
  // Taken before the bad SetPosition, as the last valid place; the body must go on from here by
  // one step of its unchanged velocity.
  glm::vec3 before = rb.transform().position();
  rb.transform().SetPosition({nan, 0, 0});
  StepPhysics(1);
  // One error for each bad value: velocity, force, MovePosition target, mass and transform. A
  // value dropped silently or reported twice changes the count.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 5);
  EXPECT_TRUE(log.Contains("Rigidbody on \"Ball\": refused a velocity"));
  EXPECT_TRUE(log.Contains("refused a transform"));
  EXPECT_TRUE(log.Contains("mass -1"));
  EXPECT_EQ(rb.mass, 2.0f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-5);
  EXPECT_NEAR(rb.transform().position().x, before.x + kStep, 1e-4);
  EXPECT_TRUE(engine::math::IsFinite(rb.transform().position()));
}

TEST_F(PhysicsTest, ABodyAtRestFallsAsleepAndWakesWhenTouched) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto& rb = DynamicBox("Crate", {0, 0.5f, 0}, glm::vec3(1));
  StepPhysicsSeconds(3);
  EXPECT_TRUE(rb.IsSleeping());
  rb.SetVelocity({0, 3, 0});
  EXPECT_FALSE(rb.IsSleeping());
  StepPhysics(2);
  // After two steps at 3 m/s less gravity the crate has risen about 0.11 m, to roughly 0.61, so it
  // is really moving and not merely flagged awake.
  EXPECT_GT(rb.transform().position().y, 0.55f);
  // The crate is still in the air and moving here, so an explicit Sleep must take effect without
  // the body coming to rest first.
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  rb.WakeUp();
  EXPECT_FALSE(rb.IsSleeping());
}

TEST_F(PhysicsTest, InterpolationBlendsTheDrawnPoseWhileTheTransformKeepsThePhysicsPose) {
  auto& rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
  rb.SetUseGravity(false);
  rb.SetVelocity({1, 0, 0});
  rb.SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
  StepPhysics(3);
  // Frames of 1/60 s against steps of 1/50 s: the frame time runs ahead of the physics clock.
  world.Step();
  const auto& t = engine::Time::state();
  // The share of the next step that the frame time has already covered: 0 right at a physics step,
  // near 1 just before the following one.
  float alpha = static_cast<float>((t.time - t.fixedTime) / t.fixedDeltaTime);
  float physicsX = rb.transform().position().x;
  EXPECT_EQ(rb.position().x, physicsX);
  // The drawn pose runs from the previous physics pose to the current one, so it trails by the
  // share not yet covered. At 1 m/s and an alpha of 0.25 it is 0.02 * 0.75 = 0.015 m behind.
  EXPECT_NEAR(rb.renderPosition().x, physicsX - kStep * (1 - alpha), 1e-4);
  glm::mat4 m = engine::Physics::RenderMatrix(rb.transform());
  EXPECT_NEAR(m[3].x, rb.renderPosition().x, 1e-5);
}

TEST_F(PhysicsTest, ACompoundBodySharesItsMassByVolume) {
  auto& root = Object("Dumbbell", {0, 20, 0});
  auto& rb = Body(root, 9);
  root.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(1));  // 1 m³ at the root
  auto& end = Object("End", {3, 20, 0}, engine::math::kIdentity, 0, &root.transform());
  end.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(2));  // 8 m³ three metres along x
  StepPhysics(1);
  // The 9 kg split by volume into 1 kg at x = 0 and 8 kg at x = 3, so the centre is (1 * 0 + 8 *
  // 3) / 9, about 2.67. An equal split would give 1.5.
  EXPECT_NEAR(rb.worldCenterOfMass().x, 3 * 8 / 9.0f, 1e-4);
  EXPECT_NEAR(rb.transform().position().x, 0, 1e-5);  // the object stays where it is
}

}  // namespace
}  // namespace physics_test
