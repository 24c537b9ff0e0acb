/*
 * Loads small canvases from JSON text and compares the resulting screen rectangles with ones
 * worked out by hand. Most tests run a frame and then read rectangles by object name, while the
 * pointer lookup test queries straight after loading. Screen coordinates start at the bottom left
 * with y going up. The screen size is static state shared by the whole process, so the fixture
 * sets it before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

namespace {

using engine::RectTransform;
using engine::Screen;
using testing_support::TestWorld;

class UiLayoutTest : public ::testing::Test {
 protected:
  // The canvases here use a 1920 by 1080 reference, so at this size one canvas unit is one pixel
  // and expected values need no scaling.
  void SetUp() override { Screen::SetSize(1920, 1080); }
  void TearDown() override { Screen::Reset(); }

  RectTransform& Rect(const char* name) {
    auto* o = world.scene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<RectTransform>();
  }
  TestWorld world;
};

// The label tells which element failed, since the four checks would otherwise report only numbers
// from this helper.
void ExpectRect(const engine::UiRect& r, glm::vec2 min, glm::vec2 max, const char* what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
  EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
  EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

// The blend multiplies powers of the two ratios. For 1920x540 at match 0.5 the ratios are 1 and
// 0.5, giving sqrt(1 * 0.5) = 0.707, where a plain average would give 0.75.
TEST_F(UiLayoutTest, CanvasScaleFollowsTheScreenBlendedBetweenWidthAndHeight) {
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{1920, 1080}, 0.5f, 1.0f},
      {{960, 540}, 0.0f, 0.5f},
      {{3840, 2160}, 1.0f, 2.0f},
      {{1920, 540}, 0.0f, 1.0f},             // matching the width ignores the height
      {{1920, 540}, 1.0f, 0.5f},             // and the other way round
      {{1920, 540}, 0.5f, std::sqrt(0.5f)},  // halfway on a log scale
  };
  for (const Case& c : cases)
    EXPECT_NEAR(engine::Canvas::ScaleFor(c.screen, {1920, 1080}, c.match), c.scale, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST_F(UiLayoutTest, AnchorsPivotSizeAndPositionPlaceElementsInTheirParent) {
  world.LoadText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Centered", "components": [{"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [10, 20]}]},
    {"name": "TopLeft", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
      "pivot": [0, 1], "anchoredPosition": [40, -40], "sizeDelta": [96, 96]}]},
    {"name": "Stretched", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
      "sizeDelta": [-20, -20]}], "children": [
        {"name": "BottomBar", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
          "pivot": [0.5, 0], "sizeDelta": [0, 50]}]}]},
    {"name": "Scaled", "scale": [2, 2, 1], "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
      "pivot": [1, 0], "sizeDelta": [100, 50]}], "children": [
        {"name": "Inner", "components": [{"type": "RectTransform", "sizeDelta": [20, 10]}]}]},
    {"name": "Turned", "rotation": [0, 0, 90], "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}]}
  ]}]})");
  world.Step();
  // With no anchors or pivot given, both sit at the middle. The centre is 960 + 10 by 540 + 20,
  // and half of 200x100 on each side gives 870..1070 by 510..610.
  ExpectRect(Rect("Centered").screenRect(), {870, 510}, {1070, 610}, "centred, moved by its position");
  ExpectRect(Rect("TopLeft").screenRect(), {40, 944}, {136, 1040}, "pinned to the top-left corner");
  // With separated anchors sizeDelta is added to the anchored span instead of being the size: 1920
  // - 20 = 1900 wide, centred, leaves 10 on each side.
  ExpectRect(Rect("Stretched").screenRect(), {10, 10}, {1910, 1070}, "stretched with a margin");
  // The parent here is Stretched, not the canvas, so the bar starts at y = 10 and its bottom pivot
  // lets the 50 units grow upwards to 60.
  ExpectRect(Rect("BottomBar").screenRect(), {10, 10}, {1910, 60}, "stretched along the parent's bottom");
  // Scale applies around the pivot (the bottom-right corner) and to the children.
  ExpectRect(Rect("Scaled").screenRect(), {1720, 0}, {1920, 100}, "scaled about its pivot");
  // The parent's centre on screen is (1820, 50). The child's 20x10 is doubled to 40x20 around it,
  // giving 1800..1840 by 40..60.
  ExpectRect(Rect("Inner").screenRect(), {1800, 40}, {1840, 60}, "child of a scaled parent");
  EXPECT_NEAR(Rect("Inner").size().x, 20, 1e-4f);  // sizes stay in the element's own units
  // A quarter turn swaps the extents on screen.
  ExpectRect(Rect("Turned").screenRect(), {910, 440}, {1010, 640}, "turned a quarter");
  glm::vec2 local;
  // The point lies 90 pixels above the element's centre (960, 540). Local coordinates are measured
  // from the pivot with the turn undone, so (0, 90) on screen becomes (90, 0).
  ASSERT_TRUE(Rect("Turned").ScreenPointToLocal({960, 630}, local));
  EXPECT_NEAR(local.x, 90, 1e-3f);  // up the screen is along the element's own x after the turn
  EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST_F(UiLayoutTest, ReferenceUnitsScaleToThePixelsOfSmallerScreens) {
  Screen::SetSize(1280, 720);
  world.LoadText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
      "pivot": [1, 0], "anchoredPosition": [-30, 30], "sizeDelta": [150, 120]}]}]}]})");
  auto info = engine::PointerInput::FindElement(world.scene(), "Button");
  ASSERT_TRUE(info.has_value());
  // Width and height shrink by the same 2/3, so the result doesn't depend on how the canvas blends
  // them. The 30 unit margin becomes 20 pixels, and the right edge lands at 1260.
  const float s = 1280.0f / 1920.0f;
  EXPECT_NEAR(info->scaleFactor, s, 1e-5f);
  EXPECT_NEAR(info->max.x, 1280 - 30 * s, 1e-3f);
  EXPECT_NEAR(info->min.y, 30 * s, 1e-3f);
  EXPECT_NEAR(info->center.x, 1280 - (30 + 75) * s, 1e-3f);
  EXPECT_NEAR(info->center.y, (30 + 60) * s, 1e-3f);
  // Unlike min, max and center, size is reported in canvas units, so the scale must not be applied
  // to it.
  EXPECT_EQ(info->size, glm::vec2(150, 120));
  EXPECT_FALSE(engine::PointerInput::FindElement(world.scene(), "Nobody").has_value());
  // An inactive element gives the same empty result as a name that doesn't exist.
  world.scene().Find("Button")->SetActive(false);
  EXPECT_FALSE(engine::PointerInput::FindElement(world.scene(), "Button").has_value());
}

TEST_F(UiLayoutTest, LayoutGroupStacksActiveChildrenAndFitsItsContent) {
  world.LoadText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "List", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
      "sizeDelta": [400, 0]}, {"type": "LayoutGroup", "spacing": 10, "padding": [20, 20, 5, 15], "fitContent": true}],
     "children": [
      {"name": "A", "components": [{"type": "RectTransform", "sizeDelta": [100, 60]}]},
      {"name": "Hidden", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [100, 500]}]},
      {"name": "B", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]}]}]}]}]})");
  world.Step();
  // Padding takes 20 from each side of the 400 wide list, so the children are widened from their
  // own 100 to 360, while their heights stay as given. A spans y from 1015 to 1075.
  ExpectRect(Rect("A").screenRect(), {20, 1080 - 5 - 60}, {380, 1075}, "first child under the top padding");
  ExpectRect(Rect("B").screenRect(), {20, 1080 - 5 - 60 - 10 - 40}, {380, 1080 - 75}, "second after the spacing");
  // The height starts at 0 and is fitted to 130: top padding 5, rows 60 and 40 with one gap of 10,
  // bottom padding 15. Counting Hidden would add its 500 and another gap.
  EXPECT_NEAR(Rect("List").size().y, 5 + 60 + 10 + 40 + 15, 1e-3f);  // the hidden child takes no room
}

}  // namespace
