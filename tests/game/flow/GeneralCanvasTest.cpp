// The in-level canvas in level_1: the buttons it shows per game state, the pause and its eased
// time scale, one dialog at a time, and the keys that pause and press the dialogs' buttons.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/flow/GeneralCanvas.h"
#include "support/LevelWorld.h"
#include "support/LogExpectations.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

// Dereferences the search result, so the current scene must hold a canvas. Fetch it again after a
// scene change, since the old one goes with its scene.
GeneralCanvas& Canvas(LevelWorld& world) { return *world.scene().FindObjectOfType<GeneralCanvas>(); }

TEST(GeneralCanvasTest, TheTourShowsTheSkipButtonAndSkippingFadesIntoPlay) {
  LevelWorld world;
  // Loaded with false, the level opens in its tour, as the assertion below requires.
  world.Load("level_1", false);
  world.Step();
  ASSERT_EQ(world.state(), EGameState::LEVEL_OVERVIEW);
  EXPECT_TRUE(world.Shown("SkipButton"));
  EXPECT_FALSE(world.Shown("PauseButton"));
  EXPECT_FALSE(world.Shown("Hud"));
  world.Tap("SkipButton");
  EXPECT_EQ(world.state(), EGameState::FADE_IN_OUT);
  // One second is long enough for the fade to reach its darkest point, where the state moves from
  // FADE_IN_OUT to RUNNING.
  world.StepSeconds(1.0);
  EXPECT_EQ(world.state(), EGameState::RUNNING) << "the fade's darkest point starts play";
  EXPECT_TRUE(Globals::s_LevelOverviewDone);
  EXPECT_TRUE(world.Shown("PauseButton"));
  EXPECT_TRUE(world.Shown("Hud"));
  EXPECT_FALSE(world.Shown("SkipButton"));
}

TEST(GeneralCanvasTest, PauseEasesTheTimeScaleDownAndBackUp) {
  LevelWorld world;
  world.Load("level_1");
  world.Step();
  world.Tap("PauseButton");
  EXPECT_EQ(world.state(), EGameState::PAUSED);
  EXPECT_TRUE(world.Shown("PauseDialog"));
  EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the first pause of a level stops time at once";
  world.Tap("ResumeButton");
  EXPECT_EQ(world.state(), EGameState::RUNNING);
  EXPECT_FALSE(world.Shown("PauseDialog"));
  // At 0.01 a frame, 48 steps alone give 0.48, which is outside the tolerance; the frames spent in
  // the tap make up the difference. The check accepts 49 to 51 eased frames.
  world.Step(48);
  EXPECT_NEAR(engine::Time::timeScale(), 0.5f, 0.011f) << "0.01 a frame";
  // Brings the total past 100 frames, so the scale must stop at exactly 1 and not run beyond it.
  world.Step(52);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  // A second pause eases down from 1.
  GlobalEvents::ExecuteEvent(EventsRegister::ON_PAUSE_BUTTON);
  // The event is published directly, with no tap frames to count: 50 steps take the scale from 1
  // to about 0.5. The 55 after that leave five spare, and the scale must rest at exactly 0.
  world.Step(50);
  EXPECT_NEAR(engine::Time::timeScale(), 0.5f, 0.011f);
  world.Step(55);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST(GeneralCanvasTest, ThePauseKeyPausesAndClosesAndTheDialogKeysPressItsButtons) {
  LevelWorld world;
  world.Load("level_1");
  world.Step();
  for (const char* key : {"Escape", "AC Back"}) {
    SCOPED_TRACE(key);
    // The same key is pressed twice, first to pause and then to close the dialog. Releasing it for
    // a frame in between makes the second a new press.
    world.input->KeyDown(key);
    world.Step();
    world.input->KeyUp(key);
    world.Step();
    EXPECT_EQ(world.state(), EGameState::PAUSED);
    world.input->KeyDown(key);
    world.Step();
    world.input->KeyUp(key);
    world.Step();
    EXPECT_EQ(world.state(), EGameState::RUNNING);
  }
  // Pause, then Down shows the focus on Resume, Down moves it to Restart, Up back, Return presses.
  world.input->Press("Pause");
  world.Step();
  world.input->Release("Pause");
  // Holds the key for one frame and releases it for another, so that repeated calls count as
  // separate presses.
  auto key = [&](const char* k) {
    world.input->KeyDown(k);
    world.Step();
    world.input->KeyUp(k);
    world.Step();
  };
  // The first Down only reveals the focus on the first button; it does not move it.
  key("Down");
  ASSERT_NE(Canvas(world).focusedButton(), nullptr);
  EXPECT_EQ(Canvas(world).focusedButton()->object().name(), "ResumeButton");
  key("Down");
  EXPECT_EQ(Canvas(world).focusedButton()->object().name(), "RestartButton");
  key("Up");
  key("Return");
  EXPECT_EQ(world.state(), EGameState::RUNNING);
  EXPECT_FALSE(world.Shown("PauseDialog"));
}

TEST(GeneralCanvasTest, GameOverDarkensTheScreenAndOpensOnlyItsDialog) {
  LevelWorld world;
  world.Load("level_1");
  world.Step();
  // Pauses first, so that game over has an open dialog to replace and a stopped clock to release.
  GlobalEvents::ExecuteEvent(EventsRegister::ON_PAUSE_BUTTON);
  world.Step();
  GlobalEvents::ExecuteEvent(EventsRegister::ON_RAN_OUT_OF_TIME);
  world.Step();
  EXPECT_TRUE(world.Shown("GameOverDialog"));
  EXPECT_FALSE(world.Shown("PauseDialog")) << "one dialog at a time";
  EXPECT_FALSE(world.Shown("PauseButton"));
  auto* fade = world.Find("Fade")->GetComponent<engine::Image>();
  // The fade image is reused as a dim: black at 60 percent, so the level stays visible behind the
  // dialog.
  EXPECT_EQ(fade->color, glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
  // Easing from 0 to 1 takes 100 frames at 0.01 each; ten more are allowed.
  world.Step(110);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "replacing the pause dialog eases time back up";
}

TEST(GeneralCanvasTest, AnUnknownDialogIsRefusedWithALogLine) {
  LevelWorld world;
  world.Load("level_1");
  world.Step();
  GeneralCanvas& canvas = Canvas(world);
  // Opens a valid dialog first, to show that a refused request leaves the current one in place.
  canvas.OpenDialog(GeneralCanvas::EDIALOG::PAUSE);
  {
    // The inner scope limits both expected errors to the two calls below. NONE is refused like an
    // unknown number, and its value is the -1 in the message.
    testing_support::ExpectLoggedError past("no dialog 7"), none("no dialog -1");
    canvas.OpenDialog(static_cast<GeneralCanvas::EDIALOG>(7));
    canvas.OpenDialog(GeneralCanvas::EDIALOG::NONE);
  }
  EXPECT_EQ(canvas.currentDialogID, GeneralCanvas::EDIALOG::PAUSE);
  world.Step();
  EXPECT_TRUE(world.Shown("PauseDialog"));
}

TEST(GeneralCanvasTest, EverySceneStartsUnpaused) {
  LevelWorld world;
  world.Load("level_1");
  world.Step();
  GlobalEvents::ExecuteEvent(EventsRegister::ON_PAUSE_BUTTON);
  world.Step();
  ASSERT_EQ(engine::Time::timeScale(), 0.0f);
  // Home from the pause dialog lands in a scene without the canvas.
  engine::SceneManager::LoadScene("empty");
  ASSERT_TRUE(world.StepUntilScene("empty"));
  // The time scale is global and would otherwise stay at 0. No canvas exists here to ease it back,
  // so the scene change itself has to restore it.
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
