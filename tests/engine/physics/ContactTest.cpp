// Trigger and collision callbacks: enter, stay and exit sequences; exits when what is inside is
// deactivated, disabled or destroyed; compound bodies entering once; who receives the calls; a
// throwing callback; the layer matrix and ignored pairs.
#include <algorithm>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "support/LogExpectations.h"

namespace physics_test {
namespace {

using Events = std::vector<std::string>;

// A ball drifting along +x at 2 m/s, without gravity, through a trigger box at x = 2.
class TriggerTest : public PhysicsTest {
 protected:
  // The gate spans x = 1.5 to 2.5 and the ball's radius is 0.25, so they overlap while the ball's
  // centre is between 1.25 and 2.75. It starts outside, at 0, and without gravity it stays at the
  // height where a test puts it.
  void SetUp() override {
    gate = &Trigger("Gate", {2, 0, 0}, glm::vec3(1));
    gateLog = &Log(gate->object());
    ball = &DynamicSphere("Ball", {0, 0, 0}, 0.25f);
    ball->SetUseGravity(false);
    ballLog = &Log(ball->object());
  }
  void Launch() { ball->SetVelocity({2, 0, 0}); }

 public:
  // Public because the lambdas in the case table below reach these through a TriggerTest&. A test
  // body belongs to a derived class, which may not use protected members through a reference to
  // the base.
  engine::BoxCollider* gate;
  engine::Rigidbody* ball;
  EventLog* gateLog;
  EventLog* ballLog;
};

TEST_F(TriggerTest, APassingBodyEntersStaysAndLeavesOnce) {
  Launch();
  // At 2 m/s the ball ends near x = 5, well past 2.75, so the exit has happened before the lists
  // are compared.
  StepPhysicsSeconds(2.5f);
  EXPECT_EQ(gateLog->events, (Events{"TriggerEnter Ball", "TriggerExit Ball"}));
  EXPECT_EQ(ballLog->events, (Events{"TriggerEnter Gate", "TriggerExit Gate"}));
  // Inside from x = 1.25 to 2.75: 0.75 s, so about 37 steps of staying on each side.
  EXPECT_NEAR(gateLog->stays, 37, 2);
  // times has one entry per event, so index 0 is the enter (0.625 s) and index 1 the exit (1.375
  // s). They are physics-clock readings, not time since Launch, so the check relies on a clock
  // near zero at the start. The tolerance is two steps of 0.02 s.
  EXPECT_NEAR(gateLog->times[0], 1.25f / 2, 0.04f);
  EXPECT_NEAR(gateLog->times[1], 2.75f / 2, 0.04f);
}

// Each case puts the ball in the gate, makes one side leave, checks the exits before any step,
// brings that side back and checks the whole exchange. All cases share one fixture, so each must
// end with the ball outside and both logs empty.
TEST_F(TriggerTest, LeavingTheWorldWhileInsideEndsWithAnExit) {
  struct Case {
    const char* label;
    std::function<void(TriggerTest&)> leave, comeBack;
    // An object that is itself inactive is not told of the exit. That is why a deactivated ball
    // has just the enter in ballGets and a deactivated gate just the enter in gateGets, while
    // disabling a collider or body tells both sides.
    Events gateGets, ballGets;  // from the leaving on
  };
  const Case cases[] = {
      {"ball deactivated",
       [](TriggerTest& t) { t.ball->object().SetActive(false); },
       [](TriggerTest& t) { t.ball->object().SetActive(true); },
       {"TriggerExit Ball", "TriggerEnter Ball"},
       {"TriggerEnter Gate"}},
      {"ball's collider disabled",
       [](TriggerTest& t) { t.ball->GetComponent<engine::Collider>()->SetEnabled(false); },
       [](TriggerTest& t) { t.ball->GetComponent<engine::Collider>()->SetEnabled(true); },
       {"TriggerExit Ball", "TriggerEnter Ball"},
       {"TriggerExit Gate", "TriggerEnter Gate"}},
      {"ball's body disabled: the collider becomes static and a static pair reports nothing",
       [](TriggerTest& t) { t.ball->SetEnabled(false); },
       [](TriggerTest& t) { t.ball->SetEnabled(true); },
       {"TriggerExit Ball", "TriggerEnter Ball"},
       {"TriggerExit Gate", "TriggerEnter Gate"}},
      {"gate deactivated",
       [](TriggerTest& t) { t.gate->object().SetActive(false); },
       [](TriggerTest& t) { t.gate->object().SetActive(true); },
       {"TriggerEnter Ball"},
       {"TriggerExit Gate", "TriggerEnter Gate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ball->transform().SetPosition({2, 0, 0});
    StepPhysics(2);
    // The one event is the enter. Without it there is no pair to end, and the rest of the case
    // would prove nothing.
    ASSERT_EQ(gateLog->events.size(), 1u);
    gateLog->Clear();
    ballLog->Clear();
    c.leave(*this);
    // The exits are told at once, not at the next step.
    auto exits = [](const Events& e) {
      // The expected lists run on past the return, so just their exits can be compared at this
      // point. For the gate's own list in the "gate deactivated" case that leaves nothing.
      Events out;
      for (auto& x : e)
        if (x.rfind("TriggerExit", 0) == 0) out.push_back(x);
      return out;
    };
    EXPECT_EQ(gateLog->events, exits(c.gateGets));
    EXPECT_EQ(ballLog->events, exits(c.ballGets));
    StepPhysics(2);
    c.comeBack(*this);
    StepPhysics(2);
    // The logs were not cleared after the leaving, so an exit repeated during the two steps spent
    // away would show up here as an extra entry.
    EXPECT_EQ(gateLog->events, c.gateGets);
    EXPECT_EQ(ballLog->events, c.ballGets);
    // Leave it outside for the next case.
    ball->transform().SetPosition({-5, 0, 0});
    // This step ends the pair, and the clearing after it keeps those exits out of the next case's
    // count of one.
    StepPhysics(1);
    gateLog->Clear();
    ballLog->Clear();
  }
}

TEST_F(TriggerTest, ADestroyedBodyLeavesAtTheEndOfTheFrame) {
  ball->transform().SetPosition({2, 0, 0});
  StepPhysics(2);
  gateLog->Clear();
  // Destroy is deferred: the log is still empty right after the call, and the exit comes with
  // world.Step(). The two steps after that show it is not sent twice.
  scene().Destroy(ball->object());
  EXPECT_TRUE(gateLog->events.empty());
  world.Step();
  EXPECT_EQ(gateLog->events, (Events{"TriggerExit Ball"}));
  StepPhysics(2);
  EXPECT_EQ(gateLog->events.size(), 1u);
}

TEST_F(PhysicsTest, ACompoundBodyEntersATriggerOnceAndBothItsObjectsAreTold) {
  auto& gate = Trigger("Gate", {0, 0, 0}, {4, 4, 4});
  auto& gateLog = Log(gate.object());
  auto& root = Object("Body", {0, 0, 10});
  auto& rb = Body(root);
  rb.SetUseGravity(false);
  root.AddComponent<engine::BoxCollider>();
  auto& rootLog = Log(root);
  // Object sets a world pose even under a parent, so this child sits 1 m to the left of the root.
  // When the root moves to the origin the children land at x = -1 and 1, inside the 4 m gate.
  auto& left = Object("Left", {-1, 0, 10}, engine::math::kIdentity, 0, &root.transform());
  left.AddComponent<engine::SphereCollider>();
  auto& leftLog = Log(left);
  Object("Right", {1, 0, 10}, engine::math::kIdentity, 0, &root.transform()).AddComponent<engine::SphereCollider>();
  StepPhysics(1);
  // The step before this was taken with the body outside, so the enter comes from moving in. Three
  // colliders then overlap the gate, yet it must get a single event.
  rb.transform().SetPosition({0, 0, 0});
  StepPhysics(2);
  ASSERT_EQ(gateLog.events.size(), 1u);
  EXPECT_EQ(rootLog.events, (Events{"TriggerEnter Gate"}));
  // The child whose collider reported the contact is told too, with the root.
  std::string reporter = gateLog.events[0].substr(std::string("TriggerEnter ").size());
  // Which of the three colliders reports is left open, so its name is read from the gate's event:
  // for "Left" this log must hold one event, for "Right" or "Body" none.
  EXPECT_EQ(leftLog.events.size(), reporter == "Left" ? 1u : 0u);
}

TEST_F(PhysicsTest, CollisionsReportEnterStayAndExitSeenFromEachSide) {
  auto& ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  auto& groundLog = Log(ground.object());
  auto& ball = DynamicSphere("Ball", {0, 2.5f, 0}, 0.5f, 2);
  auto& ballLog = Log(ball.object());
  // The ball falls 2 m before its centre reaches 0.5, which takes about 0.64 s or 32 steps. Some
  // 18 of the 50 steps are left for resting, enough for more than 10 stays.
  StepPhysicsSeconds(1);
  EXPECT_EQ(ballLog.events, (Events{"CollisionEnter Ground"}));
  EXPECT_EQ(groundLog.events, (Events{"CollisionEnter Ball"}));
  EXPECT_GT(ballLog.stays, 10);
  // A reference into the log, where each stay overwrites the value, so the checks below see the
  // latest resting contact and not the impact.
  const engine::Collision& fromBall = ballLog.lastCollision;
  ASSERT_FALSE(fromBall.contacts.empty());
  // Normals point toward the object that gets the call: up for the ball, down for the ground.
  EXPECT_NEAR(fromBall.contacts[0].normal.y, 1, 1e-3);
  EXPECT_NEAR(fromBall.contacts[0].point.y, 0, 0.02f);
  EXPECT_NEAR(groundLog.lastCollision.contacts[0].normal.y, -1, 1e-3);
  EXPECT_EQ(groundLog.lastCollision.rigidbody, &ball);
  // rigidbody is the body on the other side. The ground has a collider but no body, so the ball
  // sees null.
  EXPECT_EQ(fromBall.rigidbody, nullptr);
  EXPECT_NEAR(groundLog.lastCollision.impulse.y, -2 * 9.81f * 0.02f, 0.05f);  // the ball's weight, pushed down
  ball.transform().SetPosition({0, 5, 0});
  StepPhysics(2);
  EXPECT_EQ(ballLog.events.back(), "CollisionExit Ground");
  EXPECT_EQ(groundLog.events.back(), "CollisionExit Ball");
}

// A rewind turns every body kinematic and back at once: the pairs a kinematic body may not have
// (with the ground, with another kinematic body) end, and come back when it is dynamic again.
TEST_F(PhysicsTest, ARestingBodyTurnedKinematicAndBackLeavesAndTouchesTheGroundAgain) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  auto& ball = DynamicSphere("Ball", {0, 0.5f, 0}, 0.5f);
  auto& ballLog = Log(ball.object());
  auto& crate = DynamicBox("Crate", {0, 1.5f, 0}, glm::vec3(1));  // resting on the ball
  auto& crateLog = Log(crate.object());
  // The ball has two pairs that may begin or end in the same step, and the test does not rely on
  // their order. The crate has one pair, so its list is compared as it is.
  auto sorted = [](Events e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  StepPhysicsSeconds(0.5f);
  EXPECT_EQ(sorted(ballLog.events), (Events{"CollisionEnter Crate", "CollisionEnter Ground"}));
  ballLog.Clear();
  crateLog.Clear();

  ball.SetKinematic(true);
  crate.SetKinematic(true);
  StepPhysics(2);
  EXPECT_EQ(sorted(ballLog.events), (Events{"CollisionExit Crate", "CollisionExit Ground"}));
  EXPECT_EQ(crateLog.events, (Events{"CollisionExit Ball"}));
  ballLog.Clear();
  crateLog.Clear();
  // The shapes still touch, but ten more steps must bring neither an enter nor a stay.
  StepPhysics(10);
  EXPECT_TRUE(ballLog.events.empty());
  EXPECT_EQ(ballLog.stays, 0);

  ball.SetKinematic(false);
  crate.SetKinematic(false);
  StepPhysicsSeconds(0.5f);
  EXPECT_EQ(sorted(ballLog.events), (Events{"CollisionEnter Crate", "CollisionEnter Ground"}));
  // With no new contact, half a second of gravity would have dropped the ball about 1.2 m.
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);  // still on the ground, not through it
  EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, TheImpactEnterCarriesTheSpeedOfTheHit) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  auto& ball = DynamicSphere("Ball", {0, 0.6f, 0}, 0.5f);
  ball.SetVelocity({0, -5, 0});
  auto& log = Log(ball.object());
  // The ball's underside is 0.1 m up and it covers about 0.1 m per step, so it lands within three
  // steps. The checks read enterCollision because stays overwrite lastCollision.
  StepPhysics(3);
  ASSERT_EQ(log.events, (Events{"CollisionEnter Ground"}));
  // Other minus this: the ground comes up at the falling ball.
  EXPECT_NEAR(log.enterCollision.relativeVelocity.y, 5, 0.3f);
  EXPECT_GT(log.enterCollision.impulse.y, 4.0f);  // stopping 1 kg at 5 m/s
}

TEST_F(PhysicsTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  auto& ball = DynamicSphere("Ball", {0, 0.6f, 0}, 0.5f);
  auto& first = Log(ball.object());
  first.throwOnEnter = true;
  // EventLog notes the enter before it throws, so both logs on this object must hold it.
  auto& second = Log(ball.object());
  engine::LogCapture capture;
  testing_support::ExpectLoggedError boom("OnCollisionEnter on \"Ball\": boom");
  // Falling the 0.1 m to the ground takes about 0.14 s, or 7 steps.
  StepPhysics(15);
  EXPECT_EQ(first.events, (Events{"CollisionEnter Ground"}));
  EXPECT_EQ(second.events, (Events{"CollisionEnter Ground"}));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "OnCollisionEnter on \"Ball\": boom"));
}

TEST_F(PhysicsTest, IgnoredLayersAndIgnoredPairsPassThroughEachOther) {
  constexpr int kPlayer = 15, kProps = 16;
  auto& floorA = Box("FloorA", {0, -0.5f, 0}, {4, 1, 4}, kProps);
  Box("FloorB", {10, -0.5f, 0}, {4, 1, 4});
  auto& gate = Trigger("Gate", {0, 3, 0}, glm::vec3(1), kProps);
  auto& gateLog = Log(gate.object());
  auto& a = DynamicSphere("A", {0, 5, 0}, 0.4f);
  a.object().SetLayer(kPlayer);
  auto& b = DynamicSphere("B", {10, 2, 0}, 0.4f);
  engine::Physics::IgnoreLayerCollision(kPlayer, kProps);
  // Set as player and props but asked as props and player: the order of the two layers does not
  // matter.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(kProps, kPlayer));
  // B and FloorB share layer 0, so this setting has to work on the two colliders and not on their
  // layers.
  engine::Physics::IgnoreCollision(*b.GetComponent<engine::Collider>(),
                                   *scene().Find("FloorB")->GetComponent<engine::Collider>());
  StepPhysicsSeconds(1.5f);
  EXPECT_LT(a.transform().position().y, -1);  // through the props floor and trigger
  EXPECT_LT(b.transform().position().y, -1);
  EXPECT_TRUE(gateLog.events.empty());
  // Restored, they collide again.
  engine::Physics::IgnoreLayerCollision(kPlayer, kProps, false);
  a.transform().SetPosition({0, 1, 0});
  // A has been falling for 1.5 s, at roughly 15 m/s by now. Stopped first, it drops gently from y
  // = 1 and rests with its centre at its radius, 0.4.
  a.SetVelocity({0, 0, 0});
  StepPhysicsSeconds(1);
  EXPECT_NEAR(a.transform().position().y, 0.4f, 0.02f);
  (void)floorA;
}

TEST_F(PhysicsTest, TheProjectListsLayerPairsThatDoNotCollide) {
  engine::LogCapture capture;
  // Entries 0 and 1 are valid, one by name and one by number; entries 2 and 3 are wrong. Each bad
  // entry must be reported by its index without losing the good ones.
  testing_support::ExpectLoggedError unknownLayer("field \"collisionMatrix.ignore[2]\": unknown layer"),
      notAPair("field \"collisionMatrix.ignore[3]\"");
  engine::Project::LoadFromText(R"({"layers": {"14": "Ground", "15": "Player"},
      "collisionMatrix": {"ignore": [["Player", "Ground"], [3, 4], ["Player", "Nowhere"], [1]]}})",
                                "project.json");
  world.LoadText(R"({"objects": []})");
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(14, 15));
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(4, 3));
  EXPECT_FALSE(physics().GetIgnoreLayerCollision(14, 14));
  EXPECT_TRUE(
      capture.Contains(engine::LogLevel::Error, "field \"collisionMatrix.ignore[2]\": unknown layer \"Nowhere\""));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "field \"collisionMatrix.ignore[3]\": expected a pair"));
  // The settings are reached through static calls, so the layers of this test would otherwise
  // outlast it and reach tests run later in the same process.
  engine::Project::Load();  // back to the real settings
}

}  // namespace
}  // namespace physics_test
