/*
 * Sends pointer events into canvases built from scene text and checks which element gets the
 * press, drag or click. A test loads its scene, steps the world, asks for the centres of named
 * elements and injects events there; listeners and component state then show where the events
 * went. The fixture holds the world and the click counters, and sets the global screen size for
 * the length of a test. Injected positions are screen pixels with y growing upwards, while the
 * last test goes through PointerTarget, where y counts from the top.
 */
#include <gtest/gtest.h>

#include "engine/input/PointerTarget.h"
#include "engine/platform/Screen.h"

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "support/TestWorld.h"

namespace {

using engine::PointerInput;
using engine::Screen;
using testing_support::TestWorld;

// A handler on a parent object, as the touch controls are built: it records what reaches it.
class PointerProbe : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IDragHandler,
                     public engine::IPointerUpHandler {
 public:
  // One entry per event in order of arrival, with the pointer's id at the end, such as "drag0", so
  // that mixed-up fingers show in the list.
  std::vector<std::string> events;
  // Overwritten by each drag, so it holds the movement of the latest one and not the sum.
  glm::vec2 lastDelta{0.0f};
  void OnPointerDown(const engine::PointerEventData& d) override {
    events.push_back("down" + std::to_string(d.pointerId));
  }
  void OnDrag(const engine::PointerEventData& d) override {
    events.push_back("drag" + std::to_string(d.pointerId));
    lastDelta = d.delta;
  }
  void OnPointerUp(const engine::PointerEventData& d) override { events.push_back("up" + std::to_string(d.pointerId)); }
};
// The scene text names "PointerProbe" as a component type, so the loader must be able to find it
// by that name.
ENGINE_REGISTER_COMPONENT(PointerProbe);

class PointerRoutingTest : public ::testing::Test {
 protected:
  // Fixed so that the numbers in the tests hold: the middle is at (960, 540) and one canvas unit
  // is one pixel. The size is global state, hence the reset in TearDown.
  void SetUp() override { Screen::SetSize(1920, 1080); }
  void TearDown() override { Screen::Reset(); }

  // A missing element fails the test but does not stop it; the caller goes on with (0, 0). The
  // centre is where the element lies now, so ask again after anything has scrolled.
  glm::vec2 Center(const char* name) {
    auto info = PointerInput::FindElement(world.scene(), name);
    EXPECT_TRUE(info.has_value()) << name;
    return info ? info->center : glm::vec2(0.0f);
  }
  // The named object must exist and carry a T, since a reference is handed back.
  template <class T>
  T& Get(const char* name) {
    auto* o = world.scene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<T>();
  }
  // Counts from this call on; earlier clicks are not seen. Call it once per name in a test: a
  // second call adds another listener to the same counter, and each click would then count twice.
  int& Clicks(const char* name) {
    // A new name starts at 0. The listener and the caller keep this reference, which stays valid
    // as other names are added because a std::map does not move its entries.
    int& n = clicks_[name];
    Get<engine::Button>(name).onClick.AddListener([&n](const engine::MethodArg&) { ++n; });
    return n;
  }
  // A pointer pressed at `from`, moved there in steps over frames, released.
  void Drag(int id, glm::vec2 from, glm::vec2 to, int steps, bool release = true) {
    // The pointer covers an equal share of the way before each frame, so fewer steps make a faster
    // drag: 120 pixels in 2 steps is 60 a frame. The last share is steps / steps = 1, which lands
    // on `to`, so the release adds no movement. With release false the pointer stays down and the
    // caller must lift it.
    PointerInput::InjectDown(id, from);
    for (int i = 1; i <= steps; ++i) {
      PointerInput::InjectMove(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      world.Step();
    }
    if (release) PointerInput::InjectUp(id, to);
  }

  TestWorld world;
  std::map<std::string, int> clicks_;
};

// Both buttons share the screen's middle, and Over, the later sibling, is on top. Up to 100 pixels
// to the side a press meets Over; between 100 and 150 it meets Under alone. The label takes
// raycasts itself and covers Over's centre.
const char* kOverlap = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Under", "components": [{"type": "RectTransform", "sizeDelta": [300, 300]}, {"type": "Image"}, {"type": "Button"}]},
  {"name": "Over", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"},
    {"type": "CanvasGroup"}],
   "children": [{"name": "OverLabel", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]},
     {"type": "Text", "text": "Go", "raycastTarget": true}]}]}]}]})";

TEST_F(PointerRoutingTest, ClickOnOverlappedButtonsReachesOnlyTheTopOne) {
  world.LoadText(kOverlap);
  world.Step();
  int& under = Clicks("Under");
  int& over = Clicks("Over");
  PointerInput::InjectTap(PointerInput::kMouse, Center("Over"));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  // The label on top is part of the button: a tap on it bubbles up to the button.
  PointerInput::InjectTap(PointerInput::kMouse, Center("OverLabel"));
  EXPECT_EQ(over, 2);
  // Outside the top button but inside the lower one.
  PointerInput::InjectTap(PointerInput::kMouse, Center("Under") + glm::vec2(130, 0));
  // 130 to the right is past Over's half width of 100 but within Under's 150.
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 2);
}

TEST_F(PointerRoutingTest, WhatTheTopButtonLetsThroughReachesTheOneBelow) {
  world.LoadText(kOverlap);
  world.Step();
  int& under = Clicks("Under");
  int& over = Clicks("Over");
  // A group that blocks no raycasts lets presses through to what is under it.
  Get<engine::CanvasGroup>("Over").blocksRaycasts = false;
  PointerInput::InjectTap(0, Center("Over"));
  // The label at Over's centre takes raycasts too, so the group's setting must reach its children:
  // had the label caught the press, it would have bubbled up to Over.
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 0);
  // A button that is not interactable takes the press but does nothing, and is greyed.
  Get<engine::CanvasGroup>("Over").blocksRaycasts = true;
  Get<engine::Button>("Over").interactable = false;
  PointerInput::InjectTap(0, Center("Over"));
  EXPECT_EQ(over, 0);
  // Still 1 from the tap before: the disabled button stopped the press from falling through to
  // Under.
  EXPECT_EQ(under, 1);
  // The tint is compared exactly, so any fade to the disabled colour has to be over within these
  // 0.2 seconds.
  world.StepSeconds(0.2);
  EXPECT_EQ(Get<engine::Graphic>("Over").tint, Get<engine::Button>("Over").disabledColor);
  // Released away from the button: no click.
  Get<engine::Button>("Over").interactable = true;
  PointerInput::InjectDown(0, Center("Over"));
  PointerInput::InjectUp(0, {5, 5});
  // Over is interactable again here, so the count stays at 0 because of where the pointer was
  // released.
  EXPECT_EQ(over, 0);
}

TEST_F(PointerRoutingTest, TwoFingersOnTwoButtonsPressBoth) {
  world.LoadText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Jump", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [150, 150]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Stick", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [250, 250]},
      {"type": "PointerProbe"}], "children": [
        {"name": "StickBase", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "icon": "circle"}]}]}]}]})");
  world.Step();
  auto& jump = Get<engine::Button>("Jump");
  // Stick has no graphic of its own. The press lands on the image of StickBase, which is stretched
  // over the same rectangle, and bubbles up to the probe on the parent.
  auto& stick = Get<PointerProbe>("Stick");
  int& clicks = Clicks("Jump");
  PointerInput::InjectDown(0, Center("Stick"));
  PointerInput::InjectDown(1, Center("Jump"));
  EXPECT_TRUE(jump.isPressed());
  PointerInput::InjectMove(0, Center("Stick") + glm::vec2(40, 25));
  EXPECT_TRUE(jump.isPressed());  // the other finger moving does not disturb it
  PointerInput::InjectUp(1, Center("Jump"));
  EXPECT_FALSE(jump.isPressed());
  EXPECT_EQ(clicks, 1);
  PointerInput::InjectMove(0, Center("Stick") + glm::vec2(50, 25));
  PointerInput::InjectUp(0, Center("Stick") + glm::vec2(50, 25));
  // Two moves give two drags, and the release at the place of the last move adds none. Nothing
  // from finger 1 may appear here.
  std::vector<std::string> expected{"down0", "drag0", "drag0", "up0"};
  EXPECT_EQ(stick.events, expected);
  // From (40, 25) to (50, 25) is (10, 0); measured from the press it would have been (50, 25).
  EXPECT_EQ(stick.lastDelta, glm::vec2(10, 0));  // pixels since the previous event
  EXPECT_TRUE(world.scene().System<engine::CanvasSystem>().PressedPointers().empty());
}

// Six items of 100 without spacing make the content 600 high in a view of 300, so it can scroll by
// 300. The content hangs by its top edge from the top of the view: anchoredPosition.y is 0 at the
// top of the list and 300 at its end. "content" is the id the ScrollView refers to, "Content" the
// name the tests look up.
const char* kList = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "List", "components": [{"type": "RectTransform", "sizeDelta": [400, 300]}, {"type": "Image"},
    {"type": "ScrollView", "content": "content", "elasticity": 0.05}],
   "children": [{"name": "Content", "id": "content", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
      {"type": "LayoutGroup", "spacing": 0, "fitContent": true}],
     "children": [
      {"name": "Item1", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item2", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item3", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item4", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item5", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item6", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]}]}]})";

TEST_F(PointerRoutingTest, DraggingTheScrollViewMovesItsContentAndTakesThePressFromTheButton) {
  world.LoadText(kList);
  world.Step(2);
  auto& list = Get<engine::ScrollView>("List");
  std::vector<float> positions;
  list.onValueChanged.AddListener([&](const engine::MethodArg& a) { positions.push_back(a.Float()); });
  EXPECT_NEAR(list.verticalNormalizedPosition(), 1.0f, 1e-4f);  // starts at the top
  int& clicks = Clicks("Item2");
  glm::vec2 start = Center("Item2");
  // 600 of content in a 300 view: dragging up by 150 scrolls halfway.
  Drag(0, start, start + glm::vec2(0, 150), 5);
  EXPECT_EQ(clicks, 0) << "a scroll is not a click";
  EXPECT_FALSE(Get<engine::Button>("Item2").isPressed());
  EXPECT_NEAR(Get<engine::RectTransform>("Content").anchoredPosition.y, 150, 1.0f);
  // The value is 1 at the top and 0 at the end: 1 - 150 / 300 = 0.5.
  EXPECT_NEAR(list.verticalNormalizedPosition(), 0.5f, 0.01f);
  // Stops the test when no change was reported, since back() on an empty vector is undefined.
  ASSERT_FALSE(positions.empty());
  EXPECT_NEAR(positions.back(), 0.5f, 0.01f);
  // A tap on an item in the list still clicks it.
  int& fourth = Clicks("Item4");
  // The view now shows the content from 150 to 450, and Item4 lies between 300 and 400, so it is
  // fully visible.
  PointerInput::InjectTap(0, Center("Item4"));
  EXPECT_EQ(fourth, 1);
  // Items scrolled out of the view are clipped: a tap where Item1 now lies (above the view) misses it.
  int& first = Clicks("Item1");
  auto item1 = PointerInput::FindElement(world.scene(), "Item1");
  ASSERT_TRUE(item1.has_value());
  // 540 + 150 is the top edge of the view. Item1's centre went from 640 to about 790, which is
  // still on the screen, so the tap below misses because of the clipping and not for being off the
  // screen.
  EXPECT_GT(item1->center.y, 540 + 150);
  PointerInput::InjectTap(0, item1->center);
  EXPECT_EQ(first, 0);
}

TEST_F(PointerRoutingTest, AFlickGlidesOnAndAPullPastTheEndSpringsBack) {
  world.LoadText(kList);
  world.Step(2);
  auto& content = Get<engine::RectTransform>("Content");
  glm::vec2 start = Center("Item3");
  // Fast: 120 units in two frames, then let go.
  Drag(0, start, start + glm::vec2(0, 120), 2);
  // Read before another frame runs, so that the movement after it is due to inertia alone.
  float released = content.anchoredPosition.y;
  world.Step(10);
  float glided = content.anchoredPosition.y;
  EXPECT_GT(glided, released + 20) << "inertia carries the content on";
  world.StepSeconds(4);
  float rest = content.anchoredPosition.y;
  world.Step(10);
  EXPECT_NEAR(content.anchoredPosition.y, rest, 1e-3f) << "and it comes to rest";
  // 300 is the content's 600 less the view's 300; a glide that ran past the end must have come
  // back by now.
  EXPECT_LE(rest, 300.0f + 1e-3f) << "within the range of the content";
  // Pulled down past the top: the content follows less than the finger and springs back.
  PointerInput::InjectTap(0, Center("Item5"));  // stop any motion
  Get<engine::ScrollView>("List").SetVerticalNormalizedPosition(1);
  world.Step();
  // Asked again after the jump to the top, because the items have moved since the first drag.
  start = Center("Item2");
  // The pointer is kept down so that the pull can be measured before the content springs back. It
  // ends at y 340, below the view's lower edge at 390, and the drag still belongs to the list.
  Drag(0, start, start - glm::vec2(0, 200), 4, false);
  EXPECT_LT(content.anchoredPosition.y, 0.0f);
  // The finger went 200 down; a value of -200 would mean the content followed it in full.
  EXPECT_GT(content.anchoredPosition.y, -200.0f);
  PointerInput::InjectUp(0, start - glm::vec2(0, 200));
  world.StepSeconds(2);
  EXPECT_NEAR(content.anchoredPosition.y, 0.0f, 0.1f);
}

TEST_F(PointerRoutingTest, ToggleAndSliderFollowThePointerAndNotify) {
  world.LoadText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Switch", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [120, 60]},
      {"type": "Image"}, {"type": "Toggle", "isOn": false}]},
    {"name": "Slider", "components": [{"type": "RectTransform", "sizeDelta": [1000, 40]}, {"type": "Image"},
      {"type": "Slider", "minValue": 0, "maxValue": 10}]}]}]})");
  world.Step();
  auto& toggle = Get<engine::Toggle>("Switch");
  std::vector<bool> flips;
  toggle.onValueChanged.AddListener([&](const engine::MethodArg& a) { flips.push_back(a.Bool()); });
  PointerInput::InjectTap(0, Center("Switch"));
  PointerInput::InjectTap(0, Center("Switch"));
  EXPECT_EQ(flips, (std::vector<bool>{true, false}));
  toggle.SetIsOnWithoutNotify(true);
  // Still the two flips from the taps: this setter changes the state without calling the
  // listeners.
  EXPECT_EQ(flips.size(), 2u);

  auto& slider = Get<engine::Slider>("Slider");
  std::vector<float> values;
  slider.onValueChanged.AddListener([&](const engine::MethodArg& a) { values.push_back(a.Float()); });
  glm::vec2 c = Center("Slider");
  PointerInput::InjectDown(0, c + glm::vec2(250, 0));  // a press jumps straight to the point
  // The slider is 1000 wide, so 250 right of its centre is 750 from the left end: 0.75 of the
  // range 0 to 10.
  EXPECT_NEAR(slider.value, 7.5f, 1e-3f);
  PointerInput::InjectMove(0, c + glm::vec2(-400, 5));  // a drag follows at once, no threshold
  // 400 left of the centre is 100 from the left end, which gives 1. The 5 pixels of height have no
  // effect.
  EXPECT_NEAR(slider.value, 1.0f, 1e-3f);
  PointerInput::InjectMove(0, c + glm::vec2(-900, 0));  // and stops at the end
  PointerInput::InjectUp(0, c + glm::vec2(-900, 0));
  EXPECT_EQ(slider.value, 0.0f);
  // One entry per change: lifting the pointer where the last move left it must not report 0 a
  // second time.
  EXPECT_EQ(values, (std::vector<float>{7.5f, 1.0f, 0.0f}));
}

// The two buttons cover the same place. Dialog comes first in the file and would lie under a later
// sibling within one canvas, so it is the sorting order that has to put it on top.
TEST_F(PointerRoutingTest, HigherSortingOrderCanvasIsOnTop) {
  world.LoadText(R"({"objects": [
    {"name": "Dialog", "components": [{"type": "Canvas", "sortingOrder": 10}], "children": [
      {"name": "Ok", "components": [{"type": "RectTransform", "sizeDelta": [300, 100]}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
      {"name": "Pause", "components": [{"type": "RectTransform", "sizeDelta": [300, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]})");
  world.Step();
  int& ok = Clicks("Ok");
  int& pause = Clicks("Pause");
  PointerInput::InjectTap(PointerInput::kMouse, Center("Ok"));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(pause, 0);
}

TEST_F(PointerRoutingTest, TheInputServicesPointersReachTheCanvasAsSeparateFingers) {
  world.LoadText(kOverlap);
  world.Step();
  int& over = Clicks("Over");
  auto& canvases = world.scene().System<engine::CanvasSystem>();
  engine::PointerTarget* target = engine::PointerTarget::For(&world.scene());
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->HasElement("Over"));
  EXPECT_FALSE(target->HasElement("Nowhere"));
  // The input layer counts y from the top of the screen.
  auto top = [](glm::vec2 p) { return glm::vec2(p.x, static_cast<float>(engine::Screen::height()) - p.y); };
  // The flip is height - y: on this screen of 1080, the point (50, 50) below is handed over as
  // (50, 1030).
  glm::vec2 c = Center("Over");
  auto centre = target->ElementCentre("Over");
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, top(c).x, 0.01f);
  EXPECT_NEAR(centre->y, top(c).y, 0.01f);
  target->PointerDown(0, top(c));
  target->PointerDown(1, top({50, 50}));
  // Finger 1 is down where there is no element, yet it counts as pressed until it is lifted.
  EXPECT_EQ(canvases.PressedPointers(), (std::vector<int>{0, 1}));
  ASSERT_NE(canvases.Pointer(0), nullptr);
  // The canvas keeps the position with y growing upwards, so the flip has been undone on the way
  // in.
  EXPECT_NEAR(canvases.Pointer(0)->position.y, c.y, 0.01f);
  target->PointerUp(0, top(c));
  // The click comes with finger 0's own release, while finger 1 is still held.
  EXPECT_EQ(over, 1);
  target->PointerUp(1, top({50, 50}));
  EXPECT_TRUE(canvases.PressedPointers().empty());
}

}  // namespace
