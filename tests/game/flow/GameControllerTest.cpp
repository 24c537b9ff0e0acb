#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/MethodArg.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelOverview.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"

namespace {

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

const char* const kControllerLevel = R"({"objects": [
  {"name": "Events", "components": [{"type": "GlobalEvents"}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10], "components": [{"type": "Camera"}]},
  {"name": "GameController", "components": [
    {"type": "LevelOverview"},
    {"type": "AudioSource", "clip": "music_tutorial", "loop": true},
    {"type": "GameController"}],
   "children": [{"name": "Tour", "children": [
     {"name": "A", "position": [40, 20, 40]}, {"name": "B", "position": [-40, 20, 40]},
     {"name": "End", "position": [0, 5, -10]}]}]}]})";

// A level with its controller, and what the controller announced, in order.
class GameControllerTest : public ::testing::Test {
 protected:
  // Builds the level; the controller's level start runs on the first Step().
  void Load(const std::string& sceneName = "level_1") {
    world.LoadText(kControllerLevel, sceneName);
    Listen();
    controller = world.scene().FindObjectOfType<GameController>();
    ASSERT_NE(controller, nullptr);
  }
  // Listens to what the controller publishes (after the scene's bus emptied the registry).
  void Listen() {
    auto note = [this](const std::string& name, std::string label) {
      GlobalEvents::AddEvent(name, [this, label](engine::SceneObject*, const EventParam& p) {
        if (label == "STATE")
          heard.push_back(p.Is<EGameState>() ? "STATE " + std::to_string(static_cast<int>(p.Get<EGameState>()))
                                             : "STATE not a game state");
        else
          heard.push_back(label);
      });
    };
    note(EventsRegister::EVENT_ENABLE_INPUT, "ENABLE");
    note(EventsRegister::EVENT_DISABLE_INPUT, "DISABLE");
    note(EventsRegister::GAME_CONTROLLER_STATE_CHANGED, "STATE");
    note(EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION, "REVIVE");
  }
  LevelOverview& tour() { return *controller->m_LevelOverviewer; }
  engine::AudioSource& music() { return *controller->levelMusic; }

  testing_support::TestWorld world;
  GameController* controller = nullptr;
  std::vector<std::string> heard;
};

using Events = std::vector<std::string>;

// The rows form one continuous run: each starts in the state the row before left behind, so moving
// or removing a row changes what the later ones test.
TEST_F(GameControllerTest, TriggersSwitchTheStateFromWhateverStateIsCurrent) {
  Load();
  world.Step();
  ASSERT_EQ(controller->m_CurrentGameState, EGameState::LEVEL_OVERVIEW);
  // Drops the announcements of the level start so that the first row sees only its own.
  heard.clear();

  auto publish = [](const std::string& name) { return [name](GameController&) { GlobalEvents::ExecuteEvent(name); }; };
  // The flag is raised only around the publish, because listeners run inside ExecuteEvent and the
  // following rows need it lowered.
  auto rewinding = [](const std::string& name) {
    return [name](GameController&) {
      Globals::s_Rewinding = true;
      GlobalEvents::ExecuteEvent(name);
      Globals::s_Rewinding = false;
    };
  };
  auto state = [](EGameState s) { return [s](GameController& c) { c.SwitchGameState(s); }; };
  struct Row {
    const char* trigger;
    std::function<void(GameController&)> act;
    EGameState expected;
    Events events;
  };
  using R = EventsRegister;
  using S = EGameState;
  // An empty event list means the trigger was ignored or the state was already current. Pausing
  // twice announces once, and death during a rewind changes nothing, whereas running out of time
  // ends the game even then. Only some states touch input: RUNNING enables it, while PAUSED,
  // GAME_OVER, LEVEL_CLEARED and LEVEL_OVERVIEW disable it before the state is announced.
  const Row rows[] = {
      {"skip button", [](GameController& c) { c.SkipLevelOverviewButton(); }, S::FADE_IN_OUT, {"STATE 1"}},
      {"fade out", publish(R::ON_FADE_OUT), S::RUNNING, {"ENABLE", "STATE 4"}},
      {"pause event", publish(R::ON_PAUSE_BUTTON), S::PAUSED, {"DISABLE", "STATE 5"}},
      {"pause again", publish(R::ON_PAUSE_BUTTON), S::PAUSED, {}},
      {"pause dialog closed", publish(R::PAUSE_DIALOG_CLOSED), S::RUNNING, {"ENABLE", "STATE 4"}},
      {"pause button", [](GameController& c) { c.OnButtonPause(); }, S::PAUSED, {"DISABLE", "STATE 5"}},
      {"reset game", [](GameController& c) { c.ResetGame(); }, S::RUNNING, {"ENABLE", "STATE 4"}},
      {"death while rewinding", rewinding(R::PLAYER_IS_DEAD), S::RUNNING, {}},
      {"death", publish(R::PLAYER_IS_DEAD), S::GAME_OVER, {"DISABLE", "STATE 6"}},
      {"clock out in game over", publish(R::ON_RAN_OUT_OF_TIME), S::GAME_OVER, {}},
      {"level cleared", publish(R::EVENT_LEVEL_CLEARED), S::LEVEL_CLEARED, {"DISABLE", "STATE 8"}},
      {"tour finished", publish(R::ON_LEVEL_OVERVIEW_FINISHED), S::RUNNING, {"ENABLE", "STATE 4"}},
      {"clock out, even while rewinding", rewinding(R::ON_RAN_OUT_OF_TIME), S::GAME_OVER, {"DISABLE", "STATE 6"}},
      {"DEAD", state(S::DEAD), S::DEAD, {"STATE 7"}},
      {"COUNT_DOWN", state(S::COUNT_DOWN), S::COUNT_DOWN, {"STATE 3"}},
      {"INITIALIZING", state(S::INITIALIZING), S::INITIALIZING, {"STATE 0"}},
      {"LEVEL_OVERVIEW", state(S::LEVEL_OVERVIEW), S::LEVEL_OVERVIEW, {"DISABLE", "STATE 2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.trigger);
    heard.clear();
    row.act(*controller);
    EXPECT_EQ(controller->m_CurrentGameState, row.expected);
    EXPECT_EQ(heard, row.events);
  }
  // The last row left the controller in LEVEL_OVERVIEW, so the tour must be running again after it
  // was stopped earlier.
  EXPECT_TRUE(tour().isRunning()) << "entering LEVEL_OVERVIEW starts the tour";
}

TEST_F(GameControllerTest, TheEndOfTheTourStopsItAndMarksItSeen) {
  for (const std::string& end : {EventsRegister::ON_LEVEL_OVERVIEW_FINISHED, EventsRegister::ON_FADE_OUT}) {
    SCOPED_TRACE(end);
    Globals::s_LevelOverviewDone = false;
    Globals::s_ToursSeen.clear();
    Load();
    world.Step();
    ASSERT_TRUE(tour().isRunning());
    heard.clear();
    // The tour goes on reporting its end every frame until it is stopped.
    GlobalEvents::ExecuteEvent(end, end == EventsRegister::ON_FADE_OUT ? nullptr : &tour().object());
    GlobalEvents::ExecuteEvent(end);
    EXPECT_FALSE(tour().isRunning());
    EXPECT_TRUE(Globals::s_LevelOverviewDone);
    EXPECT_EQ(Globals::s_ToursSeen.count(world.scene().name()), 1u);
    EXPECT_EQ(controller->m_CurrentGameState, EGameState::RUNNING);
    EXPECT_EQ(heard, (Events{"ENABLE", "STATE 4"}));
  }
}

TEST_F(GameControllerTest, LevelStartDependsOnTheTourSeenAndAPendingRevive) {
  struct Case {
    bool overviewDone, pendingRevive;
    EGameState state;
    Events events;
  };
  // A pending revive outweighs the tour: even an unseen tour is skipped, and REVIVE is heard
  // before input is enabled.
  const Case cases[] = {
      {false, false, EGameState::LEVEL_OVERVIEW, {"DISABLE", "STATE 2"}},
      {true, false, EGameState::RUNNING, {"ENABLE", "STATE 4"}},
      {false, true, EGameState::RUNNING, {"REVIVE", "ENABLE", "STATE 4"}},
      {true, true, EGameState::RUNNING, {"REVIVE", "ENABLE", "STATE 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "overview done " << c.overviewDone << ", revive pending " << c.pendingRevive);
    // Both flags must be set before the first Step, when the controller reads them to choose its
    // starting state.
    Globals::s_LevelOverviewDone = c.overviewDone;
    Globals::pendingRevive = c.pendingRevive;
    heard.clear();
    Load();
    EXPECT_EQ(controller->m_CurrentGameState, EGameState::INITIALIZING) << "nothing happens before the first frame";
    EXPECT_TRUE(heard.empty());
    world.Step();
    EXPECT_EQ(controller->m_CurrentGameState, c.state);
    EXPECT_EQ(heard, c.events);
    // The start uses up the request, so a later load does not revive again.
    EXPECT_FALSE(Globals::pendingRevive);
    // In the third case the tour is skipped but stays unseen, so a start without a revive would
    // still show it.
    EXPECT_EQ(Globals::s_LevelOverviewDone, c.overviewDone) << "the level start does not mark the tour seen";
    EXPECT_EQ(tour().isRunning(), c.state == EGameState::LEVEL_OVERVIEW);
    world.Step(3);
    EXPECT_EQ(heard, c.events) << "the level start runs once";
  }
}

TEST_F(GameControllerTest, MusicFollowsTheStoredSwitchAndRewinds) {
  struct Case {
    const char* name;
    int stored;  // -1: no preference stored
    bool playsAtStart;
    std::vector<std::string> startLog;
  };
  // Only a stored 1 counts as on; the 2 is treated like 0. With nothing stored the music plays and
  // the switch is never run, hence no log lines. The texts must match the controller's log
  // character for character.
  const Case cases[] = {
      {"no preference", -1, true, {}},
      {"switched on", 1, true, {"OnMusicToggeled of Game COntroller True", "Turning on level music"}},
      {"switched off", 0, false, {"OnMusicToggeled of Game COntroller False", "Turning off level music"}},
      {"stored as 2", 2, false, {"OnMusicToggeled of Game COntroller False", "Turning off level music"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the value stored by the case before, which the "no preference" case relies on.
    engine::Preferences::DeleteAll();
    if (c.stored >= 0) engine::Preferences::SetInt(GameController::MUSIC_TOGGLE, c.stored);
    Load();
    auto infoLines = [](const engine::LogCapture& log) {
      std::vector<std::string> out;
      for (auto& [level, text] : log.Lines())
        if (level == engine::LogLevel::Info) out.push_back(text);
      return out;
    };
    // Capturing begins after the load, so only lines logged during the first frame are compared,
    // and of those only the Info ones.
    engine::LogCapture log;
    world.Step();
    EXPECT_EQ(music().isPlaying(), c.playsAtStart);
    EXPECT_EQ(infoLines(log), c.startLog);

    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_REWIND_TRIGGERED);
    EXPECT_FALSE(music().isPlaying());
    // Music that was switched off is not playing, so a rewind has nothing to pause and its end
    // must not start it.
    EXPECT_EQ(music().isPaused(), c.playsAtStart) << "paused, not stopped";
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_REWIND_ENDED);
    EXPECT_EQ(music().isPlaying(), c.playsAtStart);
  }
}

TEST_F(GameControllerTest, TheMusicSwitchResumesPausedMusic) {
  Load();
  world.Step();
  ASSERT_TRUE(music().isPlaying());
  controller->OnMusicToggled(false);
  EXPECT_TRUE(music().isPaused());
  controller->OnMusicToggled(true);
  EXPECT_TRUE(music().isPlaying());
  // Stopped music is not paused, so switching on must be able to start it afresh as well as resume
  // it.
  music().Stop();
  // Calls the method by its name with a bool argument, so renaming it or changing its parameter
  // breaks this path without a compile error.
  EXPECT_TRUE(controller->InvokeMethod("OnMusicToggled", engine::MethodArg(true)));  // the settings switch
  EXPECT_TRUE(music().isPlaying());
}

// Without a tour the controller still enters LEVEL_OVERVIEW and waits there for the finish event;
// without music the two rewind events must pass without effect.
TEST_F(GameControllerTest, ALevelWithoutTourOrMusicStillRuns) {
  world.LoadText(R"({"objects": [{"name": "Events", "components": [{"type": "GlobalEvents"}]},
                                 {"name": "GameController", "components": [{"type": "GameController"}]}]})",
                 "level_1");
  Listen();
  auto* c = world.scene().FindObjectOfType<GameController>();
  world.Step();
  EXPECT_EQ(c->m_CurrentGameState, EGameState::LEVEL_OVERVIEW);
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_REWIND_TRIGGERED);
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_REWIND_ENDED);
  GlobalEvents::ExecuteEvent(EventsRegister::ON_LEVEL_OVERVIEW_FINISHED);
  EXPECT_EQ(c->m_CurrentGameState, EGameState::RUNNING);
  EXPECT_EQ(heard, (Events{"DISABLE", "STATE 2", "ENABLE", "STATE 4"}));
}

TEST_F(GameControllerTest, SceneChangesGoStraightBackOrThroughTheLoadingScene) {
  struct Case {
    const char* name;
    std::function<void(GameController&)> act;
    std::string activeAfter;  // the scene active on the next frame
    std::string nextScene;    // Globals::nextSceneName afterwards
    int levelIndex;           // Globals::currentLevelIndex afterwards (it was 1)
    bool overviewDone;        // Globals::s_LevelOverviewDone afterwards (it was true)
  };
  auto publish = [](const std::string& name) { return [name](GameController&) { GlobalEvents::ExecuteEvent(name); }; };
  // Restarts reload the level directly and leave nextSceneName empty. Home and continue name their
  // target there and go through LoadingScene. Continue also moves the index from 1 to 2 and clears
  // the tour flag, so the new level shows its own tour.
  const Case cases[] = {
      {"restart", publish(EventsRegister::ON_RESTART_LEVEL), "level_1", "", 1, true},
      {"revive reload", publish(EventsRegister::RELOAD_SCENE_TO_REVIVE), "level_1", "", 1, true},
      {"restart button", [](GameController& c) { c.RestartLevel(); }, "level_1", "", 1, true},
      {"home", publish(EventsRegister::ON_HOME_BUTTON), "LoadingScene", "LevelSelection", 1, true},
      {"home button", [](GameController& c) { c.OnButtonMainMenu(); }, "LoadingScene", "LevelSelection", 1, true},
      {"continue", publish(EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL), "LoadingScene", "level_2", 2, false},
      {"continue button", [](GameController& c) { c.OnButtonNextChallenge(); }, "LoadingScene", "level_2", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Globals::currentLevelIndex = 1;
    // With the tour marked seen the level starts in RUNNING, which the assertion before the action
    // requires.
    Globals::s_LevelOverviewDone = true;
    // Emptied so that a name left by an earlier case cannot pass for one set by this case.
    Globals::nextSceneName = "";
    world.LoadScene("level_1");
    world.Step();
    engine::Scene* before = &world.scene();
    auto* controller = before->FindObjectOfType<GameController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->m_CurrentGameState, EGameState::RUNNING);

    c.act(*controller);
    // After the step below, this pointer is only compared as an address, because the old scene has
    // been replaced by then.
    EXPECT_EQ(&world.scene(), before) << "the scene changes at the start of the next frame";
    world.Step();
    EXPECT_NE(&world.scene(), before);
    EXPECT_EQ(world.scene().name(), c.activeAfter);
    EXPECT_EQ(Globals::nextSceneName, c.nextScene);
    EXPECT_EQ(Globals::currentLevelIndex, c.levelIndex);
    EXPECT_EQ(Globals::s_LevelOverviewDone, c.overviewDone);
    if (c.activeAfter == "level_1") {
      auto* again = world.scene().FindObjectOfType<GameController>();
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(again->m_CurrentGameState, EGameState::RUNNING) << "a restarted level skips the tour it has shown";
    }
    world.Step();  // the loading scene's own load lands before the next case
  }
}

TEST_F(GameControllerTest, ContinuingFromTheLastLevelLeadsToTheFinalScreen) {
  Globals::currentLevelIndex = 8;
  world.LoadScene("level_8");  // no level_9 ships
  world.Step();
  auto* controller = world.scene().FindObjectOfType<GameController>();
  ASSERT_NE(controller, nullptr);
  controller->OnButtonNextChallenge();
  EXPECT_EQ(Globals::nextSceneName, LevelLoader::kFinalScene);
  EXPECT_EQ(Globals::currentLevelIndex, 8);
  world.Step();
  EXPECT_EQ(world.scene().name(), "LoadingScene");
  world.Step();
}

TEST_F(GameControllerTest, ARevivePublishedBeforeTheSwitchReachesListenersOfTheReloadedScene) {
  // The whole hand-over: the old scene asks for the reload, the new controller publishes the
  // revive to the new scene's listeners before it enters play.
  world.LoadScene("level_1");
  world.Step();
  // Set before the reload because the flag is what carries the request from the old scene to the
  // new controller.
  Globals::pendingRevive = true;
  GlobalEvents::ExecuteEvent(EventsRegister::RELOAD_SCENE_TO_REVIVE);
  world.engine().scenes().ApplyPending();  // the next frame's scene change, before its start steps
  // Has to come between the scene change and the step: earlier, the new scene's bus would empty
  // the registry; later, the controller would already have published the revive.
  Listen();
  world.Step();
  EXPECT_EQ(heard, (Events{"REVIVE", "ENABLE", "STATE 4"}));
  EXPECT_FALSE(Globals::pendingRevive);
}

}  // namespace
