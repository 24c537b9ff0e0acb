/*
 * Flies a camera tour over waypoints in small scenes built from JSON text, and checks where the
 * camera goes, how fast, and when it is handed back. Loading the text creates the tour, the camera
 * and its brain; Initalize then switches the brain off and puts the camera on the first waypoint.
 * Each world step moves the camera on, and a global event reports the end. Only Stop switches the
 * brain on again, so the tests check the brain's enabled flag on both sides of that call.
 */
#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/LevelOverview.h"
#include "support/TestWorld.h"

namespace {

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

// The controller's object with a container of waypoints A, B, C, D below it; D stands anywhere,
// it takes the camera's starting pose. The gameplay camera (a virtual camera) looks on from
// elsewhere.
const char* kLevel = R"({"objects": [
  {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -20], "rotation": [10, 0, 0],
   "components": [{"type": "Camera"}, {"type": "CameraBrain", "m_DefaultBlend": {"m_Style": "Cut"}}]},
  {"name": "Gameplay", "position": [0, 5, -20], "rotation": [10, 0, 0], "components": [{"type": "VirtualCamera"}]},
  {"name": "GameController", "components": [{"type": "LevelOverview", "m_ConstantSpeed": 6}],
   "children": [{"name": "Waypoints", "position": [100, 100, 100], "children": [
     {"name": "A", "position": [0, 20, 40], "rotation": [30, 180, 0]},
     {"name": "B", "position": [30, 20, 40], "rotation": [30, 90, 0]},
     {"name": "C", "position": [30, 10, 0], "rotation": [20, 0, 0]},
     {"name": "D", "position": [77, 77, 77]}]}]}]})";

// Loads kLevel for each test and keeps pointers into its scene, which stay owned by the world.
// Finish events are counted in finishedEvents, so a test can step until the count leaves zero.
class LevelOverviewTest : public ::testing::Test {
 protected:
  LevelOverviewTest() {
    world.LoadText(kLevel, "level_1");
    tour = world.scene().FindObjectOfType<LevelOverview>();
    cam = &world.scene().Find("Main Camera")->transform();
    brain = cam->object().GetComponent<engine::CameraBrain>();
    // The handler captures this, so the event may only be raised while the fixture is alive. It
    // also checks that the sender is the tour's own object and that the event carries no data.
    GlobalEvents::AddEvent(EventsRegister::ON_LEVEL_OVERVIEW_FINISHED,
                           Varnhal::ThirdPersonSystem::GameAction(
                               [this](engine::SceneObject* target, const Varnhal::ThirdPersonSystem::EventParam& p) {
                                 ++finishedEvents;
                                 EXPECT_EQ(target, &tour->object());
                                 EXPECT_TRUE(p.empty());
                               }));
  }
  // The name must exist in the loaded scene, because the lookup result is dereferenced directly.
  glm::vec3 At(const char* name) { return world.scene().Find(name)->transform().position(); }
  testing_support::TestWorld world;
  LevelOverview* tour = nullptr;
  engine::Transform* cam = nullptr;
  engine::CameraBrain* brain = nullptr;
  int finishedEvents = 0;
};

TEST_F(LevelOverviewTest, TheTourFliesEveryLegAtConstantSpeedAndEndsAtTheGameplayPose) {
  // The starting pose has to be read before Initalize moves the camera to A; the end of the flight
  // is compared with it.
  const glm::vec3 startPos = cam->position();
  const glm::quat startRot = cam->rotation();
  // The indexes expected further down rest on this order: object 0, container 1, A 2, B 3, C 4, D
  // 5.
  ASSERT_EQ(tour->m_Transforms.size(), 6u);           // the object, the container and four waypoints
  EXPECT_EQ(glm::distance(At("D"), startPos), 0.0f);  // D took the camera's pose at load

  tour->Initalize();
  EXPECT_FALSE(brain->enabled());
  EXPECT_EQ(cam->position(), At("A"));
  // The camera already stands on A (index 2), so the index names the waypoint being flown to,
  // which is B.
  EXPECT_EQ(tour->m_CurrentIndex, 3);

  const float perFrame = tour->m_ConstantSpeed * static_cast<float>(world.frameDt);
  glm::vec3 last = cam->position();
  int frames = 0;
  double path = 0;
  std::vector<int> legOf;  // the waypoint each frame flew to
  // The frame limit makes a tour that never finishes fail at the assertion after the loop instead
  // of hanging the run.
  while (finishedEvents == 0 && frames < 3000) {
    world.Step();
    ++frames;
    const float moved = glm::distance(cam->position(), last);
    path += moved;
    // Constant speed, except where one leg hands over to the next (within 0.1 of a waypoint).
    const bool nearWaypoint = glm::distance(cam->position(), At("B")) < 0.2f ||
                              glm::distance(cam->position(), At("C")) < 0.2f || glm::distance(last, At("B")) < 0.2f ||
                              glm::distance(last, At("C")) < 0.2f;
    if (moved > 0 && !nearWaypoint && tour->m_ElapsedTime < 1.0f) {
      EXPECT_NEAR(moved, perFrame, 1e-3f) << frames;
    }
    last = cam->position();
    // Only changes of target are recorded, so a skipped, repeated or revisited waypoint would show
    // up in the list.
    if (legOf.empty() || legOf.back() != tour->m_CurrentIndex) legOf.push_back(tour->m_CurrentIndex);
  }
  ASSERT_EQ(finishedEvents, 1);
  EXPECT_EQ(legOf, (std::vector<int>{3, 4, 5}));  // A to B, B to C, C to D
  const double route =
      glm::distance(At("A"), At("B")) + glm::distance(At("B"), At("C")) + glm::distance(At("C"), startPos);
  // The sum of the small frame moves must match the straight legs, which rules out detours and
  // overshoot; the tolerance leaves room for the handovers at B and C.
  EXPECT_NEAR(path, route, 0.5);
  // Flight time must be route length over speed, so no leg may add a pause: A to B is 30 units,
  // which takes 5 seconds at speed 6.
  EXPECT_NEAR(frames * world.frameDt, route / tour->m_ConstantSpeed, 0.1);
  // It ends exactly where the gameplay camera starts, looking the same way.
  EXPECT_LT(glm::distance(cam->position(), startPos), 1e-4f);
  EXPECT_LT(engine::math::Angle(cam->rotation(), startRot), 0.01f);
  // Reaching the end does not hand the camera back by itself; the brain stays off until Stop.
  EXPECT_FALSE(brain->enabled());
}

TEST_F(LevelOverviewTest, TheFinishIsReportedEveryFrameUntilStopAndTheBrainTakesOverAgain) {
  tour->Initalize();
  while (finishedEvents == 0) world.Step();
  world.Step(4);
  // One event ended the loop and each of the four further frames added another, which makes five.
  EXPECT_EQ(finishedEvents, 5);
  EXPECT_TRUE(tour->finished());
  tour->Stop();
  EXPECT_TRUE(brain->enabled());
  EXPECT_FALSE(tour->isRunning());
  world.Step(10);
  // Ten more frames leave the count at five, so Stop also ends the reporting.
  EXPECT_EQ(finishedEvents, 5);
  EXPECT_NE(brain->ActiveVirtualCamera(), nullptr);
}

TEST_F(LevelOverviewTest, StoppingMidLegGivesTheCameraBackToTheBrainAtOnce) {
  tour->Initalize();
  world.StepSeconds(1.0);
  ASSERT_TRUE(tour->isRunning());
  const glm::vec3 midLeg = cam->position();
  // At speed 6 one second covers about 6 of the 30 units from A to B, so the camera is well away
  // from a waypoint when the tour is stopped.
  ASSERT_GT(glm::distance(midLeg, At("A")), 1.0f);
  tour->Stop();  // the player skipped the tour
  EXPECT_TRUE(brain->enabled());
  world.Step();
  // The default blend is a cut, so a single step is enough for an exact match; a timed blend would
  // still be on its way.
  EXPECT_EQ(cam->position(), At("Gameplay"));  // the brain drives it (this scene cuts)
  world.Step(5);
  // A tour stopped early never reports a finish, not even in the frames after it.
  EXPECT_EQ(finishedEvents, 0);
}

// Uses its own world because the container here has no children. The first step must report the
// finish and leave the camera where it was, so whoever waits for the event can go on.
TEST(LevelOverviewEdgeTest, WithoutWaypointsTheTourIsOverAtOnceInsteadOfStuck) {
  testing_support::TestWorld world;
  world.LoadText(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [1, 2, 3], "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
    {"name": "GameController", "components": [{"type": "LevelOverview"}], "children": [{"name": "Waypoints"}]}]})");
  auto* tour = world.scene().FindObjectOfType<LevelOverview>();
  int finished = 0;
  GlobalEvents::AddEvent(EventsRegister::ON_LEVEL_OVERVIEW_FINISHED,
                         Varnhal::ThirdPersonSystem::GameAction(
                             [&](engine::SceneObject*, const Varnhal::ThirdPersonSystem::EventParam&) { ++finished; }));
  tour->Initalize();
  world.Step();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(world.scene().Find("Main Camera")->transform().position(), glm::vec3(1, 2, 3));
  tour->Stop();
}

}  // namespace
