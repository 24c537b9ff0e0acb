// Camera guide volumes: entering one hands the gameplay camera to its guide point and point of
// interest, leaving gives back what it had, blended or at once; one guide at a time.
#include <gtest/gtest.h>

#include "engine/camera/StateDrivenCamera.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraGuide.h"
#include "game/events/Globals.h"
#include "support/TestWorld.h"

namespace {

std::string Scene(bool blendOnExit) {
  return std::string(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
    {"id": "player", "name": "Player", "tag": "Player", "layer": 15, "position": [0, 1, -10],
     "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
                    {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
    {"template": "camera_rig", "overrides": {"stateCamera": {"components": {"StateDrivenCamera":
      {"m_Follow": "player", "m_LookAt": "player"}}}}},
    {"id": "point", "name": "Guide Point", "position": [10, 4, 0]},
    {"id": "poi", "name": "Point Of Interest", "position": [0, 0, 12]},
    {"name": "Guide", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4]},
      {"type": "CameraGuide", "guidePosition": "point", "pointOfInterest": "poi", "m_BlendOnExit": )") +
         (blendOnExit ? "true" : "false") + R"(}]},
    {"name": "Second Guide", "position": [0, 1, 2.5], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4]},
      {"type": "CameraGuide", "guidePosition": "poi", "pointOfInterest": "point"}]}]})";
}

struct Fixture {
  explicit Fixture(bool blend) {
    world.LoadText(Scene(blend), "guides");
    world.Step(3);
    cam = world.scene().FindObjectOfType<engine::StateDrivenCamera>();
    player = world.scene().FindWithTag("Player");
    main = world.scene().FindWithTag("MainCamera");
  }
  void Walk(float z, double seconds = 0.5) {
    player->transform().SetPosition({0, 1, z});
    world.StepSeconds(seconds);
  }
  testing_support::TestWorld world;
  engine::StateDrivenCamera* cam = nullptr;
  engine::SceneObject* player = nullptr;
  engine::SceneObject* main = nullptr;
};

TEST(CameraGuideTest, InsideAGuideTheCameraFollowsItsPointAndLooksAtItsInterestThenComesBack) {
  for (bool blend : {true, false}) {
    SCOPED_TRACE(blend ? "blend" : "warp");
    Fixture f(blend);
    engine::Transform* playerT = &f.player->transform();
    ASSERT_EQ(f.cam->Follow(), playerT);
    f.Walk(0);
    EXPECT_TRUE(Globals::s_IsCameraGuideActive);
    EXPECT_EQ(f.cam->Follow()->object().name(), "Guide Point");
    EXPECT_EQ(f.cam->LookAt()->object().name(), "Point Of Interest");

    // Into the second (overlapping) guide while the first is active: nothing changes.
    f.Walk(1.5f);
    EXPECT_EQ(f.cam->Follow()->object().name(), "Guide Point");

    f.Walk(-10, 0.0);
    const glm::vec3 before = f.main->transform().position();
    f.world.Step(2);
    EXPECT_FALSE(Globals::s_IsCameraGuideActive);
    EXPECT_EQ(f.cam->Follow(), playerT);
    EXPECT_EQ(f.cam->LookAt(), playerT);
    // Without the blend the camera is back behind the player at once (and no further, the player
    // being both targets); with it, it is still on its way from the guide point.
    const glm::vec3 settled = playerT->position() + glm::vec3(0, 2.8f, -5.0f);
    const float off = glm::length(f.main->transform().position() - settled);
    if (blend)
      EXPECT_GT(off, 3.0f);
    else
      EXPECT_LT(off, 1.5f) << "from " << before.x << " " << before.y << " " << before.z;
  }
}

TEST(CameraGuideTest, ARespawnInsideAGuideGivesTheCameraBackAndANewSceneStartsWithNoGuideActive) {
  Fixture f(true);
  f.Walk(0);
  ASSERT_TRUE(Globals::s_IsCameraGuideActive);
  ASSERT_NE(CameraGuide::Active(), nullptr);
  CameraGuide::Active()->OnRespawnDuringTutorial();
  EXPECT_FALSE(Globals::s_IsCameraGuideActive);
  EXPECT_EQ(f.cam->Follow(), &f.player->transform());

  // A scene left from inside a guide: the next scene's guides still work.
  f.Walk(10);
  f.Walk(0);
  ASSERT_TRUE(Globals::s_IsCameraGuideActive);
  f.world.LoadText(Scene(true), "next");
  f.world.Step(3);
  EXPECT_FALSE(Globals::s_IsCameraGuideActive);
  f.cam = f.world.scene().FindObjectOfType<engine::StateDrivenCamera>();
  f.player = f.world.scene().FindWithTag("Player");
  f.Walk(0);
  EXPECT_EQ(f.cam->Follow()->object().name(), "Guide Point");
}

}  // namespace
