// Every level played by touch: its recorded clearing run turned into what thumbs do on the level's
// touch layer (see support/TouchTranslation.h) and replayed with the touch controls on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "game/character/input/MobileInputController.h"
#include "game/timecontrol/CountdownTimer.h"
#include "support/LevelRuns.h"
#include "support/LevelWorld.h"
#include "support/TouchTranslation.h"

namespace {

using testing_support::ClearingRun;
using testing_support::LevelWorld;
using testing_support::TranslateToTouch;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::MobileInputController;

class TouchTest {
 protected:
  TouchTest() { MobileInputController::SetTouchControlsEnabled(true); }
  ~TouchTest() { MobileInputController::SetTouchControlsEnabled(false); }
};

class LevelTouchTest : public TouchTest, public ::testing::TestWithParam<ClearingRun> {};

// Like the keyboard run: the result screen with time to spare, no death and no life used.
TEST_P(LevelTouchTest, TheRecordedRunClearsTheLevelByTouch) {
  const ClearingRun& run = GetParam();
  LevelWorld world;
  testing_support::PrepareForLevel(run.index);
  world.Load(run.level, false);
  const std::string path = testing_support::ClearingRunScript(run.level);
  const testing_support::TouchTranslation touch =
      TranslateToTouch(engine::InputScript::Load(path, engine::Input::map()), world.scene(), world.frameDt);
  for (const std::string& e : touch.errors) ADD_FAILURE() << run.level << ": " << e;
  // The browser build's play-through (tests/web/play_through.mjs) replays these same thumbs.
  if (const char* dir = std::getenv("RETRO_TOUCH_RUNS_DIR"); dir && *dir)
    std::ofstream(std::string(dir) + "/" + run.level + "_touch.json") << touch.text;
  world.input->Play(engine::InputScript::Parse(touch.text, path + " by touch", engine::Input::map()));
  const testing_support::RunOutcome outcome = testing_support::PlayToTheEnd(world);
  EXPECT_TRUE(outcome.cleared) << run.level << " by touch: the player stood at " << outcome.where;
  EXPECT_FALSE(outcome.died);
  EXPECT_EQ(world.Count(EventsRegister::LIFE_UTILIZED), 0);
  EXPECT_GT(outcome.timeLeft, 5.0f) << "time to spare";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTouchTest, ::testing::ValuesIn(testing_support::ClearingRuns()),
                         [](const auto& info) { return info.param.level; });

class TouchTranslationTest : public TouchTest, public ::testing::Test {};

// Each button goes to the touch button bound to its record, read from the layer (crouching is the
// character's first extra action); what no thumb can do is named with its line.
TEST_F(TouchTranslationTest, ButtonsGoToTheirTouchButtonsAndTheRestIsNamed) {
  LevelWorld world;
  world.Load("level_1");
  const std::string text = R"([
    {"frame": 1, "press": "Jump"}, {"frame": 2, "release": "Jump"},
    {"frame": 3, "press": "Crouch"}, {"frame": 4, "release": "Crouch"},
    {"frame": 5, "press": "Walk"},
    {"frame": 6, "key_down": "Space"},
    {"frame": 7, "axis": "Vertical", "value": 1.0},
    {"frame": 8, "tap": "PauseButton"}
  ])";
  const testing_support::TouchTranslation t = TranslateToTouch(
      engine::InputScript::Parse(text, "run.json", engine::Input::map()), world.scene(), world.frameDt);
  ASSERT_EQ(t.errors.size(), 2u) << t.text;
  EXPECT_EQ(t.errors[0], "press \"Walk\" at line 4: no touch button is bound to it");
  EXPECT_EQ(t.errors[1], "key_down \"Space\" at line 5: a key has no touch equivalent");
  for (const char* want :
       {R"({"frame": 1, "pointer_down": "Jump"})", R"({"frame": 2, "pointer_up": "Jump"})",
        R"({"frame": 3, "pointer_down": "Crouch"})", R"({"frame": 8, "tap": "PauseButton"})", R"("pointer_down_at")"})
    EXPECT_NE(t.text.find(want), std::string::npos) << want << " in\n" << t.text;
}

// A thumb on the stick at the axes' deflection walks the character where the axes do, only a
// few frames later for the push out from the centre.
TEST_F(TouchTranslationTest, TheStickMovesTheCharacterAsTheMovementAxesDo) {
  const std::string walk = R"([
    {"frame": 10, "axis": "Vertical", "value": 1.0}, {"frame": 10, "axis": "Horizontal", "value": -0.5},
    {"frame": 70, "axis": "Horizontal", "value": 0.0}, {"frame": 100, "axis": "Vertical", "value": 0.0}])";
  auto travel = [&](bool byTouch) {
    LevelWorld w;
    MobileInputController::SetTouchControlsEnabled(byTouch);
    w.Load("level_1");
    engine::InputScript script = engine::InputScript::Parse(walk, "walk.json", engine::Input::map());
    if (byTouch) {
      const testing_support::TouchTranslation t = TranslateToTouch(script, w.scene(), w.frameDt);
      EXPECT_TRUE(t.errors.empty());
      script = engine::InputScript::Parse(t.text, "walk.json by touch", engine::Input::map());
    }
    engine::Transform& player = w.scene().FindWithTag("Player")->transform();
    const glm::vec3 start = player.position();
    w.input->Play(script);
    w.Step(160);
    return player.position() - start;
  };
  const glm::vec3 byKeys = travel(false), byTouch = travel(true);
  MobileInputController::SetTouchControlsEnabled(true);
  EXPECT_GT(glm::length(byKeys), 3.0f) << "the axes walk the character";
  EXPECT_NEAR(glm::length(byTouch), glm::length(byKeys), glm::length(byKeys) * 0.1f);
  EXPECT_GT(glm::dot(glm::normalize(byTouch), glm::normalize(byKeys)), std::cos(glm::radians(5.0f))) << "the same way";
}

// The camera area turns the view as far as the look axes would, each way, give or take the drag
// threshold a thumb must cross first.
TEST_F(TouchTranslationTest, ASwipeOnTheCameraAreaTurnsTheViewAsTheLookAxesDo) {
  const std::string look = R"([
    {"frame": 10, "axis": "Mouse X", "value": 0.5}, {"frame": 10, "axis": "Mouse Y", "value": 0.1},
    {"frame": 40, "axis": "Mouse X", "value": 0.0}, {"frame": 40, "axis": "Mouse Y", "value": 0.0}])";
  // Heading and pitch turned, in radians.
  auto turn = [&](bool byTouch) {
    LevelWorld w;
    MobileInputController::SetTouchControlsEnabled(byTouch);
    w.Load("level_1");
    engine::InputScript script = engine::InputScript::Parse(look, "look.json", engine::Input::map());
    if (byTouch) {
      const testing_support::TouchTranslation t = TranslateToTouch(script, w.scene(), w.frameDt);
      EXPECT_TRUE(t.errors.empty());
      script = engine::InputScript::Parse(t.text, "look.json by touch", engine::Input::map());
    }
    const glm::vec3 before = engine::Camera::main()->transform().forward();
    w.input->Play(script);
    w.Step(80);
    const glm::vec3 after = engine::Camera::main()->transform().forward();
    return glm::vec2(std::remainder(std::atan2(after.x, after.z) - std::atan2(before.x, before.z), 2.0f * 3.14159265f),
                     std::asin(after.y) - std::asin(before.y));
  };
  const glm::vec2 byKeys = turn(false), byTouch = turn(true);
  MobileInputController::SetTouchControlsEnabled(true);
  EXPECT_GT(std::fabs(byKeys.x), 0.5f) << "the look axes turn the view";
  EXPECT_GT(std::fabs(byKeys.y), 0.1f);
  EXPECT_NEAR(byTouch.x, byKeys.x, std::fabs(byKeys.x) * 0.15f);
  EXPECT_NEAR(byTouch.y, byKeys.y, std::fabs(byKeys.y) * 0.15f);
}

}  // namespace
