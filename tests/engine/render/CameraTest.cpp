#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/platform/Screen.h"
#include "support/TestWorld.h"

namespace {

using engine::Camera;
using engine::Screen;

// The left-handed frame on screen: +x right, +y up, +z away from the viewer.
TEST(CameraTest, WorldPointsLandOnTheScreenTheWayTheAxesSay) {
  testing_support::TestWorld world;  // resets the screen: sized after it
  Screen::SetSize(1600, 900);
  world.LoadText(R"({"objects": [{"name": "Cam", "tag": "MainCamera", "position": [0, 1, -10],
    "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  glm::vec3 ahead = cam->WorldToScreenPoint({0, 1, 0});
  EXPECT_NEAR(ahead.x, 800, 1e-2f);
  EXPECT_NEAR(ahead.y, 450, 1e-2f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
  EXPECT_GT(cam->WorldToScreenPoint({2, 1, 0}).x, 800) << "+x is right";
  EXPECT_GT(cam->WorldToScreenPoint({0, 3, 0}).y, 450) << "+y is up";
  EXPECT_LT(cam->WorldToScreenPoint({0, 1, -20}).z, 0) << "behind the camera";
  // Through the top edge at the vertical field of view.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 1 + 10 * std::tan(glm::radians(30.0f)), 0}).y, 900, 1e-2f);
  // Turned to face +x, the world's +z is on the left.
  cam->transform().SetEulerAngles({0, 90, 0});
  EXPECT_LT(cam->WorldToScreenPoint({10, 1, -7}).x, 800);
  // A ray through a screen point comes back to the point.
  glm::vec3 origin, dir;
  cam->ScreenPointToRay({1200, 300}, origin, dir);
  glm::vec3 back = cam->WorldToScreenPoint(origin + dir * 7.0f);
  EXPECT_NEAR(back.x, 1200, 1e-2f);
  EXPECT_NEAR(back.y, 300, 1e-2f);
  Screen::Reset();
}

}  // namespace
