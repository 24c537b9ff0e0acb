// Keyboard and gamepad navigation of a canvas: moving by direction, pressing, dialogs that keep
// the selection inside them, sliders and toggles, and lists scrolled to the selection.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/NavigationScope.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiNavigator.h"
#include "support/TestWorld.h"

namespace {

// A 3 by 2 grid of buttons, a toggle and a slider, a dialog with two buttons, and a long list.
const char* kCanvas = R"({"objects": [{"id": "canvas", "name": "Canvas", "components": [
    {"type": "Canvas"}, {"type": "UiNavigator", "firstSelected": "b11", "onCancel": [{"target": "quit", "method": "SetActive", "arg": true}]}],
  "children": [
    {"id": "b11", "name": "B11", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 200]}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "b12", "name": "B12", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200]}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "b13", "name": "B13", "components": [{"type": "RectTransform", "anchoredPosition": [300, 220]}, {"type": "Image"}, {"type": "Button", "interactable": false}]},
    {"id": "b21", "name": "B21", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0]}, {"type": "Image"}, {"type": "Toggle", "isOn": false}]},
    {"id": "b22", "name": "B22", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [300, 40]}, {"type": "Image"}, {"type": "Slider", "value": 0.5}]},
    {"id": "quit", "name": "Quit", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "NavigationScope", "firstSelected": "no", "onCancel": [{"target": "quit", "method": "SetActive", "arg": false}]}],
     "children": [
       {"id": "yes", "name": "Yes", "components": [{"type": "RectTransform", "anchoredPosition": [-100, -300]}, {"type": "Image"}, {"type": "Button"}]},
       {"id": "no", "name": "No", "components": [{"type": "RectTransform", "anchoredPosition": [100, -300]}, {"type": "Image"}, {"type": "Button"}]}]},
    {"id": "list", "name": "List", "components": [{"type": "RectTransform", "anchoredPosition": [700, 0], "sizeDelta": [200, 300]},
       {"type": "Image"}, {"type": "ScrollView", "content": "content"}],
     "children": [{"id": "content", "name": "Content", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
       {"type": "LayoutGroup", "spacing": 0, "fitContent": true}],
       "children": [
         {"name": "L0", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
         {"name": "L1", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
         {"name": "L2", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
         {"name": "L3", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
         {"name": "L4", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
         {"name": "L5", "components": [{"type": "RectTransform", "sizeDelta": [0, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]}]}]})";

// Loads the shared canvas anew for each test, so selection, toggle state, slider value and scroll
// position never carry over. The tests call the navigator directly instead of simulating keys.
class UiNavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadText(kCanvas);
    world.Step(2);
    // Points into the scene that world owns, so it is good only as long as that scene stays
    // loaded.
    nav = world.scene().FindObjectOfType<engine::UiNavigator>();
  }
  // Gives the selected object's name, or "none" when nothing is selected, so that a failed check
  // prints something readable.
  std::string Selected() const { return nav->selected() ? nav->selected()->object().name() : "none"; }
  testing_support::TestWorld world;
  engine::UiNavigator* nav = nullptr;
};

TEST_F(UiNavigatorTest, DirectionsMoveToTheNearestUsableWidgetThatWay) {
  EXPECT_EQ(Selected(), "none") << "nothing shows a focus until a key is used";
  // The first press only shows the focus on firstSelected. Had it also moved right, the result
  // would be B12 instead of B11.
  nav->Move({1, 0});
  EXPECT_EQ(Selected(), "B11");
  EXPECT_TRUE(nav->selected()->isSelected());
  // The steps form one chain: each starts from where the one before ended, so inserting or
  // reordering one changes the expected target of those after it.
  struct Step {
    glm::vec2 dir;
    const char* to;
  } steps[] = {{{1, 0}, "B12"}, {{0, -1}, "B22"}, {{-1, 0}, "B22"} /* a slider takes left and right */,
               {{0, 1}, "B12"}, {{-1, 0}, "B11"}, {{0, -1}, "B21"},
               {{0, -1}, "B21"} /* nothing below */};
  for (const Step& s : steps) {
    nav->Move(s.dir);
    EXPECT_EQ(Selected(), s.to) << s.dir.x << "," << s.dir.y;
  }
  // Right of B12 the switched-off B13 is passed over for the list beyond it.
  nav->Select(world.scene().Find("B12")->GetComponent<engine::Selectable>());
  // B12 is at (0, 200) and the disabled B13 at (300, 220). The list spans y from 150 down to -150
  // around x = 700, which puts its first row at (700, 100), closer to the level of B12 than the
  // rows under it.
  nav->Move({1, 0});
  EXPECT_EQ(Selected(), "L0");
}

TEST_F(UiNavigatorTest, SubmitPressesTogglesAndArrowsMoveASlider) {
  int clicks = 0;
  world.scene().Find("B12")->GetComponent<engine::Button>()->onClick.AddListener(
      [&](const engine::MethodArg&) { ++clicks; });
  nav->Select(world.scene().Find("B12")->GetComponent<engine::Selectable>());
  nav->Submit();
  EXPECT_EQ(clicks, 1);
  auto* toggle = world.scene().Find("B21")->GetComponent<engine::Toggle>();
  nav->Select(toggle);
  // The toggle is loaded with isOn false, so a single submit must leave it on.
  nav->Submit();
  EXPECT_TRUE(toggle->isOn);
  auto* slider = world.scene().Find("B22")->GetComponent<engine::Slider>();
  nav->Select(slider);
  // Each left press takes 0.1 off the value, so two bring it from 0.5 to 0.3. The selection stays
  // on the slider meanwhile.
  nav->Move({-1, 0});
  nav->Move({-1, 0});
  EXPECT_NEAR(slider->value, 0.3f, 1e-5);
}

TEST_F(UiNavigatorTest, AnOpenDialogKeepsTheSelectionAndCancelToItself) {
  // Selects B11 first, so that there is a selection outside the dialog for the later frame to
  // drop.
  nav->Move({1, 0});
  nav->Cancel();  // the canvas's back: opens the dialog
  engine::SceneObject* quit = world.scene().Find("Quit");
  ASSERT_NE(quit, nullptr);
  // The selection is checked against the open dialog when a frame runs, so this step is needed
  // before it reads as "none".
  world.Step();
  EXPECT_EQ(Selected(), "none") << "the old selection is outside the dialog";
  // With nothing selected, submit shows the focus on the scope's own firstSelected, which is No
  // although Yes comes first among the children.
  nav->Submit();
  EXPECT_EQ(Selected(), "No");
  // The grid buttons lie above the dialog's row at y = -300 and are still active. Only the scope
  // keeps this move from reaching them.
  nav->Move({0, 1});
  EXPECT_EQ(Selected(), "No") << "nothing above inside the dialog";
  nav->Move({-1, 0});
  EXPECT_EQ(Selected(), "Yes");
  // This time cancel runs the dialog's own onCancel, which switches Quit off. The canvas's handler
  // would have switched it on.
  nav->Cancel();
  EXPECT_FALSE(quit->activeSelf());
}

TEST_F(UiNavigatorTest, AWidgetOutOfSightInAListIsScrolledIntoView) {
  auto* list = world.scene().Find("List")->GetComponent<engine::ScrollView>();
  // 1 is the top of the list and 0 the bottom. Six rows of 100 make 600 units of content in a view
  // of 300, so three rows are out of sight below.
  list->SetVerticalNormalizedPosition(1.0f);
  world.Step();
  nav->Select(world.scene().Find("L0")->GetComponent<engine::Selectable>());
  // No frame runs between the moves, so rows that are still out of sight must be reachable as
  // targets.
  for (int i = 0; i < 5; ++i) nav->Move({0, -1});
  EXPECT_EQ(Selected(), "L5");
  world.Step();
  // The last row is fully visible only at the very bottom. With 300 units of travel, 0.05 allows
  // about 15 units of error.
  EXPECT_LT(list->verticalNormalizedPosition(), 0.05f);
  auto* view = list->viewRect();
  engine::UiRect v = view->screenRect();
  engine::UiRect e = world.scene().Find("L5")->GetComponent<engine::RectTransform>()->screenRect();
  // The row must lie inside the view at both ends, with one pixel of slack for rounding.
  EXPECT_GE(e.min.y, v.min.y - 1);
  EXPECT_LE(e.max.y, v.max.y + 1);
}

}  // namespace

namespace {

// A dialog with one button: nothing to choose, so Submit presses it at once, but not in the frame
// the dialog appears (a press meant for what came before it). Outside a dialog the one button of
// the canvas (a Skip beside the game) is only shown by the first press.
TEST(UiNavigatorOneButtonTest, SubmitPressesTheOnlyButtonOfADialogFromTheFrameAfterItShows) {
  // Builds its own world because the shared canvas has several widgets, and these rules depend on
  // there being only one button to choose.
  testing_support::TestWorld world;
  world.LoadText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UiNavigator"}],
    "children": [{"name": "Skip", "components": [{"type": "RectTransform", "anchoredPosition": [300, 300]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Note", "active": false, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "NavigationScope"}],
      "children": [{"name": "OK", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]}]})");
  world.Step();
  auto* nav = world.scene().FindObjectOfType<engine::UiNavigator>();
  int skips = 0, oks = 0;
  world.scene().Find("Skip")->GetComponent<engine::Button>()->onClick.AddListener(
      [&](const engine::MethodArg&) { ++skips; });
  nav->Submit();
  EXPECT_EQ(skips, 0) << "outside a dialog the first press shows the selection";
  EXPECT_EQ(nav->selected()->object().name(), "Skip");

  // Note is still inactive here, hence the true argument to the search.
  auto* note = world.scene().FindObjectOfType<engine::NavigationScope>(true);
  nav->Select(nullptr);  // as its frame does with a selection outside the dialog shown
  note->object().SetActive(true);
  auto* ok = note->object().GetComponentInChildren<engine::Button>();
  ASSERT_NE(ok, nullptr);
  ok->onClick.AddListener([&](const engine::MethodArg&) { ++oks; });
  // This frame separates showing the dialog from the press. Without it the submit would only show
  // the focus, as the last part of the test checks.
  world.Step();
  nav->Submit();
  EXPECT_EQ(oks, 1) << "one press presses it";
  // The press must go to OK alone, although Skip is still active on the canvas behind.
  EXPECT_EQ(skips, 0);

  // Shown again, a press in the very frame it appears only shows the focus.
  note->object().SetActive(false);
  // Lets a frame pass with the dialog hidden, so that switching it on again counts as a new
  // appearance.
  world.Step();
  nav->Select(nullptr);
  note->object().SetActive(true);
  // No Step comes between showing and pressing, so the count stays at the 1 from before.
  nav->Submit();
  EXPECT_EQ(oks, 1) << "in the frame it shows";
}

}  // namespace
