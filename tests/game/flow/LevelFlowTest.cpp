#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/core/MethodArg.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/ChangeLevel.h"
#include "game/flow/FinishPoint.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelLoader.h"
#include "game/tutorial/TutorialManager.h"
#include "support/DamagedAssets.h"
#include "support/LevelWorld.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"

namespace {

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

TEST(FinishPointTest, ThePlayerEnteringClearsTheLevelOnce) {
  testing_support::TestWorld world;
  // The spikes reach the volume first; the character stays in it for several steps.
  auto& scene = world.LoadText(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"name": "Finish", "position": [0, 1, 10],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1]}, {"type": "FinishPoint"}]},
    {"name": "GameController", "components": [{"type": "GameController"}]},
    {"name": "Spikes", "tag": "Enemy", "position": [0, 1, 5],
     "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider"}]},
    {"name": "Character", "tag": "Player", "position": [0, 1, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]}]})",
                               "level_1");
  int cleared = 0;
  // The listener counts into a local by reference, so it must not be called after this test
  // returns.
  GlobalEvents::AddEvent(EventsRegister::EVENT_LEVEL_CLEARED, [&](engine::SceneObject* target, const EventParam& p) {
    EXPECT_EQ(target, nullptr);
    EXPECT_TRUE(p.empty());
    ++cleared;
  });
  world.Step();
  // Held as a Ref so it can still be tested once the object is destroyed; a raw pointer from Find
  // would stay non-null.
  engine::Ref<engine::SceneObject> finish(scene.Find("Finish"));
  scene.Find("Spikes")->transform().SetPosition({0, 1, 10});
  world.Step(3);
  EXPECT_EQ(cleared, 0) << "only the player clears the level";
  scene.Find("Character")->transform().SetPosition({0, 1, 10});
  // Three steps inside the volume: a finish that fired on every step of contact would push the
  // count past 1.
  world.Step(3);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(scene.FindObjectOfType<GameController>()->m_CurrentGameState, EGameState::LEVEL_CLEARED);
  EXPECT_FALSE(finish) << "the finish point goes with the first entry";
}

TEST(LevelLoaderTest, TheLoadingSceneLoadsTheNextSceneInTheBackground) {
  testing_support::TestWorld world;
  Globals::nextSceneName = "level_1";
  world.LoadScene("LoadingScene");
  world.Step();  // the loader starts the load before its first frame
  EXPECT_EQ(world.scene().name(), "LoadingScene");
  world.Step();  // a headless run takes the loaded scene at the start of the next frame
  ASSERT_EQ(world.scene().name(), "level_1");
  auto* controller = world.scene().FindObjectOfType<GameController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->m_CurrentGameState, EGameState::LEVEL_OVERVIEW);
}

std::string TextOf(engine::Scene& scene, const std::string& object) {
  engine::SceneObject* o = scene.Find(object);
  return o && o->GetComponent<engine::Text>() ? o->GetComponent<engine::Text>()->text : "(none)";
}

TEST(LevelLoaderTest, AFailedLoadShowsWhatFailedAndLeadsBackToTheLevelSelection) {
  testing_support::TestWorld world;
  testing_support::DamagedAssets assets({{"scenes/level_2.json", R"({"objects": [{"name": "X", "layer": 99}]})"}});
  assets.Install();
  struct Case {
    std::string next, title, reason;
  };
  // (a level past the last one leads to the final screen)
  const Case cases[] = {
      {"no_such_scene", "no_such_scene could not be loaded",
       "unknown scene \"no_such_scene\" (no file scenes/no_such_scene.json)"},
      {"", "Nothing to load", "No scene was named to load."},
      {"level_2", "Level 2 could not be loaded",
       "scenes/level_2.json: object \"X\", field \"layer\": must be 0 to 31, not 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    Globals::nextSceneName = c.next;
    world.LoadScene("LoadingScene");
    engine::LogCapture log;
    testing_support::ExpectLoggedError failed("scene load failed");
    world.Step(3);
    EXPECT_EQ(world.scene().name(), "LoadingScene");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    auto* loader = world.scene().FindObjectOfType<LevelLoader>();
    ASSERT_TRUE(loader->failureShown());
    ASSERT_TRUE(world.scene().Find("Failure Dialog")) << "the dialog is up";
    EXPECT_EQ(TextOf(world.scene(), "FailureTitle"), c.title);
    EXPECT_EQ(TextOf(world.scene(), "FailureReason"), c.reason);
    EXPECT_EQ(TextOf(world.scene(), "FailureButtonLabel"), "Back to the level selection");
    // Its button, as a tap or Enter presses it, loads the level selection.
    world.scene().Find("FailureButton")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Globals::nextSceneName, "LevelSelection");
    world.Step(2);
    EXPECT_EQ(world.scene().name(), "LevelSelection");
  }
}

TEST(LevelLoaderTest, WhenTheLevelSelectionItselfFailsTheDialogQuitsTheGame) {
  testing_support::TestWorld world;
  testing_support::DamagedAssets assets({{"scenes/LevelSelection.json", "{\"objects\": ["}});
  assets.Install();
  Globals::nextSceneName = "tutorial_level_gone";
  world.LoadScene("LoadingScene");
  testing_support::ExpectLoggedError failed("scene load failed");
  world.Step(3);
  world.scene().Find("FailureButton")->GetComponent<engine::Button>()->Press();  // back to the selection
  world.Step(3);
  EXPECT_EQ(TextOf(world.scene(), "FailureTitle"), "Level selection could not be loaded");
  EXPECT_EQ(TextOf(world.scene(), "FailureButtonLabel"), "Quit");
  EXPECT_FALSE(world.engine().quitRequested());
  world.scene().Find("FailureButton")->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(world.engine().quitRequested());
}

TEST(ChangeLevelTest, AButtonLoadsTheNamedSceneOnTheNextFrame) {
  testing_support::TestWorld world;
  auto& scene = world.LoadText(R"({"objects": [{"name": "Button", "components": [{"type": "ChangeLevel"}]}]})");
  world.Step();
  auto* button = scene.Find("Button")->GetComponent<ChangeLevel>();
  EXPECT_TRUE(button->InvokeMethod("LoadScene", engine::MethodArg("level_1")));  // as a wired button calls it
  // The call only requests the change: the old scene, and with it the button, is still there until
  // the next step.
  EXPECT_EQ(world.scene().name(), "test");
  world.Step();
  EXPECT_EQ(world.scene().name(), "level_1");
}

}  // namespace

// Each level shows its camera tour the first time it is played in a run of the game, however the
// player came to it: the tutorial's tour (it has no legs) does not count for level 1, and a tour
// seen in level 1 does not count for level 2 chosen from the level selection afterwards.
TEST(LevelTourTest, EachLevelShowsItsOwnTourTheFirstTimeItIsPlayed) {
  testing_support::LevelWorld world;
  auto play = [&](int level) {
    Globals::currentLevelIndex = level;
    Globals::nextSceneName = "level_" + std::to_string(level);
    world.LoadScene("LoadingScene");
    EXPECT_TRUE(world.StepUntilScene(Globals::nextSceneName, 30));
    world.Step();
    return world.state();
  };
  world.Load("tutorial_level", false);
  world.Step(3);
  ASSERT_EQ(world.state(), EGameState::RUNNING) << "the tutorial's empty tour is over at once";
  world.scene().FindObjectOfType<TutorialManager>()->SkipTutorial();
  ASSERT_TRUE(world.StepUntilScene("LevelSelection", 30));

  EXPECT_EQ(play(1), EGameState::LEVEL_OVERVIEW) << "level 1's tour, after the tutorial";
  world.Tap("SkipButton");
  world.StepSeconds(1.0);
  ASSERT_EQ(world.state(), EGameState::RUNNING);
  GlobalEvents::ExecuteEvent(EventsRegister::ON_RESTART_LEVEL);
  ASSERT_TRUE(world.StepUntilScene("level_1"));
  world.Step();
  EXPECT_EQ(world.state(), EGameState::RUNNING) << "a restart does not show it again";

  EXPECT_EQ(play(2), EGameState::LEVEL_OVERVIEW) << "level 2 chosen after level 1's tour shows its own";
  EXPECT_EQ(play(1), EGameState::RUNNING) << "level 1 again: its tour was seen";
}
