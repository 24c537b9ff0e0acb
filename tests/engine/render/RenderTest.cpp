// Pictures drawn by the GL renderer under a display (Xvfb in CI). Without a display these tests
// are skipped, unless RETRO_REQUIRE_DISPLAY is set, which makes a missing display a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/DebugLines.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/platform/GraphicsQuality.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerInput.h"
#include "support/GameProcess.h"
#include "support/TestWorld.h"

namespace {

using testing_support::TestWorld;

// A variable that is set but empty counts as no display.
bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Unset, empty and "0" all mean that a display is not required.
bool DisplayRequired() {
  const char* r = std::getenv("RETRO_REQUIRE_DISPLAY");
  return r && *r && std::string(r) != "0";
}

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in.
// Used in SetUp, either one also keeps the test body from running. It can stand only in functions
// that return void.
#define REQUIRE_DISPLAY()                                                                      \
  do {                                                                                         \
    if (!HaveDisplay()) {                                                                      \
      if (DisplayRequired()) FAIL() << "RETRO_REQUIRE_DISPLAY is set but there is no display"; \
      GTEST_SKIP() << "no display";                                                            \
    }                                                                                          \
  } while (0)

// A drawn frame, read back; coordinates as on screen (origin bottom-left).
struct Picture {
  int width = 0, height = 0;
  // Four bytes a pixel, with the top row of the picture first.
  std::vector<uint8_t> rgba;
  // Screen y counts up while rows are stored downward, so y = 0 in a picture 270 high reads row
  // 269. Points outside are clamped to the nearest edge pixel, so a wrong position still gives a
  // colour. The picture must hold at least one pixel.
  glm::vec3 At(glm::vec2 p) const {
    int x = glm::clamp(static_cast<int>(p.x), 0, width - 1);
    int y = glm::clamp(static_cast<int>(p.y), 0, height - 1);
    size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
  }
  // Mean colour over a region given in fractions of the picture.
  glm::vec3 Mean(glm::vec2 from, glm::vec2 to) const {
    // The upper bounds are left out: 0 to 0.04 of a width of 480 covers columns 0 to 18. A region
    // too small to hold a pixel gives black instead of a division by zero.
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int y = static_cast<int>(from.y * height); y < static_cast<int>(to.y * height); ++y)
      for (int x = static_cast<int>(from.x * width); x < static_cast<int>(to.x * width); ++x, ++n)
        sum += At({static_cast<float>(x), static_cast<float>(y)});
    return n ? sum / static_cast<float>(n) : sum;
  }
};

// The weights add up to 1, so white gives 1 and a grey gives its own value.
float Luma(glm::vec3 c) { return glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f)); }
// The tolerance holds for each channel by itself, not for the distance between the colours.
bool Near(glm::vec3 a, glm::vec3 b, float tol) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(tol))); }

// Gives a test a world with a GL renderer that draws as the world is stepped. The engine owns the
// renderer as a service, and the fixture keeps only a plain pointer to it for reading pixels and
// statistics.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    engine::GlRenderer::Options o;
    // The screenshot test expects exactly this size in the file it reads back.
    o.width = 480;
    o.height = 270;
    o.vsync = false;
    std::string error;
    auto r = engine::GlRenderer::Create(o, &error);
    ASSERT_TRUE(r) << error;
    // Taken before the move below, which leaves r empty.
    renderer = r.get();
    world.engine().AddService(std::move(r));
  }
  // Steps the world and reads back what the last of the frames drew. Changes a test makes to the
  // scene therefore show only in a picture captured afterwards. The check is an EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  Picture Capture(int frames = 1) {
    world.Step(frames);
    Picture p;
    EXPECT_TRUE(renderer->ReadPixels(p.rgba, p.width, p.height));
    return p;
  }
  // A missing element fails the test but still gives a point, the bottom-left corner, so the
  // caller can go on.
  glm::vec2 ElementCenter(const char* name) {
    auto info = engine::PointerInput::FindElement(world.scene(), name);
    EXPECT_TRUE(info.has_value()) << name;
    return info ? info->center : glm::vec2(0.0f);
  }

  TestWorld world;
  engine::GlRenderer* renderer = nullptr;
};

TEST_F(RenderTest, ShowcaseIsALitSceneWithItsCanvasOnTop) {
  world.LoadScene("showcase");
  Picture p = Capture(3);
  ASSERT_EQ(p.width, engine::Screen::width());
  // Not blank: many different colours, light and dark.
  std::vector<bool> seen(4096, false);
  int distinct = 0;
  float lo = 1, hi = 0;
  for (int y = 0; y < p.height; y += 2)
    for (int x = 0; x < p.width; x += 2) {
      glm::vec3 c = p.At({static_cast<float>(x), static_cast<float>(y)});
      // Four bits a channel make the key: white is 15 * 256 + 15 * 16 + 15 = 4095, the last entry
      // of seen. Small differences of shade fall together and do not count as new colours.
      int key = static_cast<int>(c.r * 15) * 256 + static_cast<int>(c.g * 15) * 16 + static_cast<int>(c.b * 15);
      if (!seen[key]) ++distinct;
      seen[key] = true;
      lo = std::min(lo, Luma(c));
      hi = std::max(hi, Luma(c));
    }
  EXPECT_GT(distinct, 150);
  EXPECT_LT(lo, 0.15f);
  EXPECT_GT(hi, 0.85f);

  // The canvas is drawn where its layout says: the play button's blue near its corner and its
  // white icon in the middle; the pause icon white on the dark pause button.
  auto play = engine::PointerInput::FindElement(world.scene(), "PlayButton");
  ASSERT_TRUE(play.has_value());
  // A fifth of the way in from the lower left corner is on the button's face but clear of the icon
  // in its middle.
  glm::vec3 corner = p.At(play->min + (play->max - play->min) * glm::vec2(0.2f, 0.2f));
  EXPECT_TRUE(Near(corner, {0.26f, 0.60f, 1.0f}, 0.04f)) << corner.r << " " << corner.g << " " << corner.b;
  // Scans the element's whole rectangle, so the exact shape of the icon does not matter. A missing
  // element gives 0, which fails the comparison below.
  auto brightest = [&](const char* name) {
    auto e = engine::PointerInput::FindElement(world.scene(), name);
    float best = 0;
    if (e)
      for (float y = e->min.y; y <= e->max.y; ++y)
        for (float x = e->min.x; x <= e->max.x; ++x) best = std::max(best, Luma(p.At({x, y})));
    return best;
  };
  EXPECT_GT(Luma(p.At(ElementCenter("PlayButtonIcon") + glm::vec2(-3, 0))), 0.9f);
  auto pause = engine::PointerInput::FindElement(world.scene(), "PauseButton");
  ASSERT_TRUE(pause.has_value());
  EXPECT_LT(Luma(p.At(pause->min + (pause->max - pause->min) * 0.15f)), 0.3f);
  EXPECT_GT(brightest("PauseButtonIcon"), 0.9f);
  // The level list clips its content: the last level's button is laid out below the list and
  // is not drawn there.
  auto list = engine::PointerInput::FindElement(world.scene(), "LevelList");
  auto last = engine::PointerInput::FindElement(world.scene(), "Level8");
  ASSERT_TRUE(list && last);
  // The pixel check below means something only if the button is laid out wholly outside the list.
  ASSERT_LT(last->max.y, list->min.y);
  // The middle of where the button would be if the list did not clip it.
  glm::vec3 below = p.At({(last->min.x + last->max.x) * 0.5f, (last->max.y + last->min.y) * 0.5f});
  glm::vec3 card{0.16f, 0.19f, 0.26f};
  EXPECT_FALSE(Near(below, card, 0.02f));

  const auto& stats = renderer->stats();
  EXPECT_GE(stats.meshesDrawn, 12);
  EXPECT_LE(stats.meshDraws, stats.meshesDrawn) << "copies that look alike share a draw";
  EXPECT_GT(stats.shadowDraws, 0);
  EXPECT_GT(stats.particles, 0);
  EXPECT_GT(stats.textGlyphs, 10);
  EXPECT_GT(stats.uiVertices, 0);
}

TEST_F(RenderTest, PostProcessTintShowsAtHalfWeightAndNotAtZero) {
  world.LoadScene("showcase");
  // Still particles, so that pictures of different frames can be compared.
  for (const char* fx : {"Sparks", "Dust"}) world.scene().Find(fx)->SetActive(false);
  auto& volume = *world.scene().Find("Rewind Effect")->GetComponent<engine::PostProcessVolume>();
  // Averaging a region instead of reading one pixel keeps single edges from deciding the result.
  const glm::vec2 from{0.05f, 0.36f}, to{0.45f, 0.55f};  // floor and shapes, clear of the canvas

  volume.weight = 0;
  Picture zero = Capture(2);
  volume.object().SetActive(false);
  Picture none = Capture();
  // Compared byte for byte, which works only because nothing in the scene moves between the two
  // frames.
  EXPECT_EQ(zero.rgba, none.rgba) << "a volume at weight 0 changes nothing";

  volume.object().SetActive(true);
  volume.weight = 0.5f;
  Picture half = Capture();
  glm::vec3 a = zero.Mean(from, to), b = half.Mean(from, to);
  // The ratio of blue to red is compared, not blue alone, because the vignette also darkens this
  // region and would lower both channels.
  EXPECT_GT(b.b / b.r, a.b / a.r * 1.08f) << "colder";
  // The vignette darkens the corners more than the middle.
  float cornerRatio = Luma(half.Mean({0.0f, 0.9f}, {0.04f, 1.0f})) / Luma(zero.Mean({0.0f, 0.9f}, {0.04f, 1.0f}));
  // Both ratios are brightness with the effect over brightness without it, so the scene's own
  // light and dark places cancel out.
  float middleRatio = Luma(b) / Luma(a);
  EXPECT_LT(cornerRatio, middleRatio - 0.05f);
}

TEST_F(RenderTest, ObjectsCastShadowsFromTheSun) {
  world.LoadText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 12, 6], "components": [{"type": "Camera"}]},
    {"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light", "shadowStrength": 1}]},
    {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [30, 1, 30]}]},
    {"name": "Block", "position": [0, 2, 0], "components": [{"type": "MeshRenderer", "mesh": "box"}]}]})");
  auto* cam = world.scene().Find("Cam");
  cam->transform().LookAt({0, 0, 1});
  world.Step();
  // The sun shines down and toward +z: the block's shadow lies at z = 2 * tan(30 degrees).
  auto* camera = cam->GetComponent<engine::Camera>();
  // A ray pitched 60 degrees moves tan(30 degrees) = 0.577 toward +z for each unit it falls, so
  // from height 2 it lands at 1.155.
  glm::vec2 shadowPx(camera->WorldToScreenPoint({0, 0, 1.155f}));
  // The same floor at the same z but off to the side of the block, so that the shadow is the main
  // difference between the two pixels.
  glm::vec2 litPx(camera->WorldToScreenPoint({2.5f, 0, 1.155f}));
  Picture p = Capture();
  EXPECT_LT(Luma(p.At(shadowPx)), 0.75f * Luma(p.At(litPx)));
  // With shadows off the two points must match, which shows that the dark pixel was the shadow and
  // not the shading of the floor.
  world.scene().Find("Sun")->GetComponent<engine::Light>()->shadows = false;
  p = Capture();
  EXPECT_NEAR(Luma(p.At(shadowPx)), Luma(p.At(litPx)), 0.03f);
}

TEST_F(RenderTest, MeshesDrawAtTheWorldPoseOfTheirObjectsAnywhereInAHierarchy) {
  // A bone-like chain: the box sits on a child of a moved and turned parent.
  world.LoadText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [2, 6, -8], "components": [{"type": "Camera"}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
    {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [40, 1, 40], "color": [0.5, 0.5, 0.5, 1]}]},
    {"name": "Hips", "position": [3, 0.5, 0], "rotation": [0, 90, 0], "children": [
      {"name": "Hand", "position": [0, 0, 2], "components": [{"type": "MeshRenderer", "mesh": "box",
        "color": [0.9, 0.1, 0.1, 1], "emissive": [0.3, 0, 0]}]}]}]})");
  world.scene().Find("Cam")->transform().LookAt({2, 0.5, 0});
  world.Step();
  auto* camera = world.scene().Find("Cam")->GetComponent<engine::Camera>();
  Picture p = Capture();
  // Red above the mean of green and blue. A grey of any brightness scores 0, so light and shade on
  // the grey floor do not pass for red.
  auto redness = [&](glm::vec3 worldPoint) {
    glm::vec3 c = p.At(glm::vec2(camera->WorldToScreenPoint(worldPoint)));
    return c.r - (c.g + c.b) * 0.5f;
  };
  // The parent's turn of 90 degrees takes the child's local (0, 0, 2) to (2, 0, 0), and adding the
  // parent's (3, 0.5, 0) gives (5, 0.5, 0).
  EXPECT_GT(redness({5, 0.5f, 0}), 0.3f) << "the box is at its world position";
  EXPECT_LT(redness({0, 0.5f, 2}), 0.1f) << "not at its local one";
}

TEST_F(RenderTest, DebugLinesAndTheScreenshotFile) {
  world.LoadScene("showcase");
  engine::DebugLines::SetEnabled(true);
  engine::DebugLines::AddBox({0, 1, 0}, {1, 1, 1}, glm::quat(1, 0, 0, 0), {1, 0, 0, 1}, 5.0f);
  Capture(2);
  // A box has 12 edges, and each is one line.
  EXPECT_EQ(renderer->stats().debugLines, 12);
  // The switch is static and not part of this world, so it is turned off again for whatever runs
  // next.
  engine::DebugLines::SetEnabled(false);

  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(renderer->SaveScreenshot(dir.file("shot.png"), &error)) << error;
  std::ifstream in(dir.file("shot.png"), std::ios::binary);
  // The first 24 bytes of a PNG end right after its height: 8 of signature, 8 of chunk length and
  // type, then width at 16 and height at 20. A file that is too short leaves zeros here and fails
  // the checks.
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
  // PNG stores numbers with the highest byte first, so 480 is held as 0, 0, 1, 224.
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be32(16), 480);
  EXPECT_EQ(be32(20), 270);
  // The folder does not exist. The call has to report that through its result and an error that
  // names the path.
  EXPECT_FALSE(renderer->SaveScreenshot(dir.file("no/such/dir/shot.png"), &error));
  EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
}

TEST(ScreenshotCommandTest, TheGameWritesItsLastFrameAndAHeadlessRunRefuses) {
  testing_support::TempDir dir;
  using testing_support::RunGame;
  EXPECT_EQ(
      RunGame(dir, {"--headless", "--scene", "showcase", "--frames", "2", "--screenshot", dir.file("a.png")}).status,
      2);
  EXPECT_FALSE(std::ifstream(dir.file("a.png")).good());
  // Placed after the headless part, which needs no display and so is checked on machines without
  // one too.
  REQUIRE_DISPLAY();
  EXPECT_EQ(RunGame(dir, {"--scene", "showcase", "--frames", "3", "--data-dir", dir.path(), "--screenshot",
                          dir.file("b.png")})
                .status,
            0);
  std::ifstream png(dir.file("b.png"), std::ios::binary);
  ASSERT_TRUE(png.good());
  char sig[4] = {};
  png.read(sig, 4);
  // The first byte of the signature is not a letter, so the name is read from the second.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

// What the camera cannot see is not drawn, but still casts its shadow into view; what the sun's
// box around the view cannot hold casts none; copies of a shape that look alike are one draw.
TEST_F(RenderTest, OutOfViewMeshesAreNotDrawnButCastTheirShadowsIntoIt) {
  world.LoadText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
    {"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light", "shadowStrength": 1}]},
    {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [60, 1, 60]}]},
    {"name": "Pillar", "position": [0, 10, -14], "components": [{"type": "MeshRenderer", "mesh": "box", "size": [2, 20, 2]}]},
    {"name": "Far", "position": [300, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "box", "size": [2, 2, 2]}]},
    {"name": "A", "position": [6, 0.5, 2], "components": [{"type": "MeshRenderer", "mesh": "box", "size": [1, 1, 1]}]},
    {"name": "B", "position": [7, 0.5, -2], "components": [{"type": "MeshRenderer", "mesh": "box", "size": [0.5, 1, 2]}]},
    {"name": "C", "position": [-6, 0.5, 2], "components": [{"type": "MeshRenderer", "mesh": "box", "size": [1.5, 0.4, 1]}]},
    {"name": "D", "position": [-7, 0.5, -2], "components": [{"type": "MeshRenderer", "mesh": "box", "size": [1, 1, 1],
                                                            "color": [0.9, 0.3, 0.2, 1]}]}]})");
  Picture p = Capture();
  const auto& stats = renderer->stats();
  // Seven meshes are in the scene: five drawn here and two culled below make up all of them.
  EXPECT_EQ(stats.meshesDrawn, 5) << "the floor and the four small boxes";
  EXPECT_EQ(stats.meshesCulled, 2) << "the pillar behind the view and the box far away";
  // One draw for the plane and one for the four boxes, which differ only in values that can vary
  // within a draw.
  EXPECT_EQ(stats.meshDraws, 2) << "the floor, and the boxes at once whatever their size and colour";
  // The pillar must not be counted here, although it is culled from the view, because its shadow
  // is needed.
  EXPECT_EQ(stats.shadowsCulled, 1) << "the far box is outside the sun's box";
  // The pillar's shadow falls toward +z onto the floor in view.
  auto* camera = world.scene().Find("Cam")->GetComponent<engine::Camera>();
  // The pillar is 20 high with its front at z = -13. Its shadow reaches 20 * 0.577 = 11.5 further,
  // to about z = -1.5, so z = -3 is covered. The lit point at x = 3 is beside the shadow, which is
  // only 2 wide.
  glm::vec2 shadowPx(camera->WorldToScreenPoint({0, 0, -3}));
  glm::vec2 litPx(camera->WorldToScreenPoint({3, 0, -3}));
  EXPECT_LT(Luma(p.At(shadowPx)), 0.75f * Luma(p.At(litPx)));
  // The boxes keep their own sizes and colours.
  glm::vec2 red(camera->WorldToScreenPoint({-7, 1, -2})), grey(camera->WorldToScreenPoint({6, 1, 2}));
  glm::vec3 r = p.At(red), g = p.At(grey);
  EXPECT_GT(r.r, r.g * 1.5f);
  EXPECT_NEAR(g.r, g.g, 0.05f);
}

// The renderer follows the graphics quality the player chose, from the next frame.
TEST_F(RenderTest, TheGraphicsQualitySetsMultisamplingAndTheShadowMap) {
  world.LoadScene("showcase");
  Capture();
  EXPECT_EQ(renderer->multisampling(), 4) << "a small window starts high";
  EXPECT_EQ(renderer->shadowMapSize(), 2048);
  engine::GraphicsQuality::Choose(engine::GraphicsQuality::Level::Low);
  Picture low = Capture();
  EXPECT_EQ(renderer->multisampling(), 1);
  EXPECT_EQ(renderer->shadowMapSize(), 1024);
  EXPECT_EQ(renderer->worldWidth(), low.width) << "a small window is drawn whole at any quality";
  // Guards against a change of quality that leaves the picture black while the reported settings
  // look right.
  EXPECT_GT(Luma(low.Mean({0.05f, 0.36f}, {0.45f, 0.55f})), 0.05f) << "still a picture";
  engine::GraphicsQuality::Choose(engine::GraphicsQuality::Level::Medium);
  Capture();
  EXPECT_EQ(renderer->multisampling(), 2);
}

}  // namespace
