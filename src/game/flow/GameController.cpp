#include "game/flow/GameController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/AdvertWrapper.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelNames.h"

ENGINE_REGISTER_COMPONENT(GameController);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
const char* const kLoadingScene = "LoadingScene";
const char* const kLevelSelection = "LevelSelection";

// An interstitial on the way, when one has loaded; the scene change goes on at once either way.
void ShowInterstitial() {
  if (AdvertWrapper::m_Instance) AdvertWrapper::m_Instance->ShowStaticAd();
}
}  // namespace

void GameController::Describe(engine::Fields& f) {
  f("m_LevelOverviewer", m_LevelOverviewer);
  f.Method("SkipLevelOverviewButton", [this](const engine::MethodArg&) { SkipLevelOverviewButton(); });
  f.Method("OnButtonPause", [this](const engine::MethodArg&) { OnButtonPause(); });
  f.Method("ResetGame", [this](const engine::MethodArg&) { ResetGame(); });
  f.Method("OnButtonMainMenu", [this](const engine::MethodArg&) { OnButtonMainMenu(); });
  f.Method("OnButtonNextChallenge", [this](const engine::MethodArg&) { OnButtonNextChallenge(); });
  f.Method("RestartLevel", [this](const engine::MethodArg&) { RestartLevel(); });
  f.Method("OnMusicToggled", [this](const engine::MethodArg& a) { OnMusicToggled(a.Bool()); });
}

void GameController::OnCreate() {
  // A level kit's controller is given the level's own tour; otherwise the tour sits beside it.
  if (!m_LevelOverviewer) m_LevelOverviewer = GetComponent<LevelOverview>();
  levelMusic = GetComponent<engine::AudioSource>();

  // Each handler is bound to this controller: the registrations outlive the scene until the next
  // scene's bus empties the registry.
  auto on = [this](const std::string& name, auto handler) {
    GlobalEvents::AddEvent(
        name, Bound(this, [handler](GameController& c, engine::SceneObject* target, const EventParam& parameter) {
          handler(c, target, parameter);
        }));
  };
  using Target = engine::SceneObject*;
  using Param = const EventParam&;
  on(EventsRegister::RELOAD_SCENE_TO_REVIVE, [](GameController& c, Target, Param) { c.RestartLevel(); });
  on(EventsRegister::EVENT_TIME_REWIND_TRIGGERED, [](GameController& c, Target, Param) {
    if (c.levelMusic) c.levelMusic->Pause();
  });
  on(EventsRegister::EVENT_TIME_REWIND_ENDED, [](GameController& c, Target, Param) { c.ApplyMusicSwitch(); });
  on(EventsRegister::ON_LEVEL_OVERVIEW_FINISHED,
     [](GameController& c, Target t, Param p) { c.LevelOverviewFinished(t, p); });
  on(EventsRegister::ON_FADE_OUT, [](GameController& c, Target t, Param p) { c.OnFadeOut(t, p); });
  on(EventsRegister::ON_HOME_BUTTON, [](GameController& c, Target, Param) { c.OnButtonMainMenu(); });
  on(EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL, [](GameController& c, Target, Param) { c.OnButtonNextChallenge(); });
  on(EventsRegister::ON_RAN_OUT_OF_TIME, [](GameController& c, Target, Param) {
    // The tutorial has no game over: its clock running out gives more time (TutorialManager).
    if (!Globals::s_IsTutorialActive) c.SwitchGameState(EGameState::GAME_OVER);
  });
  on(EventsRegister::ON_RESTART_LEVEL, [](GameController& c, Target, Param) { c.RestartLevel(); });
  on(EventsRegister::PLAYER_IS_DEAD, [](GameController& c, Target, Param) {
    // A death that a running rewind may still undo is not the end of the attempt.
    if (!Globals::s_Rewinding) c.SwitchGameState(EGameState::GAME_OVER);
  });
  on(EventsRegister::EVENT_LEVEL_CLEARED,
     [](GameController& c, Target, Param) { c.SwitchGameState(EGameState::LEVEL_CLEARED); });
  on(EventsRegister::ON_PAUSE_BUTTON, [](GameController& c, Target, Param) { c.SwitchGameState(EGameState::PAUSED); });
  on(EventsRegister::PAUSE_DIALOG_CLOSED,
     [](GameController& c, Target, Param) { c.SwitchGameState(EGameState::RUNNING); });
}

bool GameController::TourSeen() {
  const std::string& scene = engine::SceneManager::ActiveSceneName();
  // A tour marked seen before any level started (--skip-overview) is the tour of this level.
  if (Globals::s_LevelOverviewDone && Globals::s_LevelOverviewScene.empty()) Globals::s_LevelOverviewScene = scene;
  return Globals::s_ToursSeen.count(scene) > 0 ||
         (Globals::s_LevelOverviewDone && Globals::s_LevelOverviewScene == scene);
}

void GameController::OnStart() {
  // Before the first frame, so that the revive's listeners (which register at their creation or
  // earlier in this step) are in place.
  if (TourSeen() || Globals::pendingRevive) {
    if (Globals::pendingRevive) {
      Globals::pendingRevive = false;
      GlobalEvents::ExecuteEvent(EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION);
    }
    SwitchGameState(EGameState::RUNNING);
  } else {
    SwitchGameState(EGameState::LEVEL_OVERVIEW);
  }
  ApplyMusicSwitch();
}

void GameController::SwitchGameState(EGameState newState) {
  if (newState == m_CurrentGameState) return;
  m_CurrentGameState = newState;
  switch (newState) {
    case EGameState::LEVEL_OVERVIEW:
      GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
      if (m_LevelOverviewer) m_LevelOverviewer->Initalize();
      break;
    case EGameState::RUNNING: GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT); break;
    case EGameState::PAUSED:
    case EGameState::GAME_OVER:
    case EGameState::LEVEL_CLEARED: GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT); break;
    case EGameState::INITIALIZING:
    case EGameState::FADE_IN_OUT:
    case EGameState::COUNT_DOWN:
    case EGameState::DEAD: break;
  }
  GlobalEvents::ExecuteEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED, nullptr, EventParam(newState));
}

void GameController::SkipLevelOverviewButton() { SwitchGameState(EGameState::FADE_IN_OUT); }

void GameController::OnButtonPause() { SwitchGameState(EGameState::PAUSED); }

void GameController::ResetGame() { SwitchGameState(EGameState::RUNNING); }

void GameController::OnButtonMainMenu() {
  Globals::nextSceneName = kLevelSelection;
  ShowInterstitial();
  engine::SceneManager::LoadScene(kLoadingScene);
}

void GameController::OnButtonNextChallenge() {
  // The next level opens with its own camera tour, unless the player has seen it already.
  Globals::s_LevelOverviewDone = false;
  Globals::s_LevelOverviewScene.clear();
  const int level = LevelNames::ActiveLevel();
  const std::string next = "level_" + std::to_string(level + 1);
  if (level < 0) {
    // A scene that is no level leads on to no level: back to the choice of levels.
    Globals::nextSceneName = kLevelSelection;
  } else if (engine::SceneFile::SceneExists(next)) {
    Globals::nextSceneName = next;
    Globals::currentLevelIndex = level + 1;
  } else {
    // After the last level: the final screen, or the level selection while there is none.
    Globals::nextSceneName =
        engine::SceneFile::SceneExists(LevelLoader::kFinalScene) ? LevelLoader::kFinalScene : kLevelSelection;
  }
  ShowInterstitial();
  engine::SceneManager::LoadScene(kLoadingScene);
}

void GameController::RestartLevel() {
  // Straight back into the same scene; s_LevelOverviewDone is kept, so a tour already seen is
  // not shown again.
  engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneName());
}

void GameController::LevelOverviewFinished(engine::SceneObject*, const EventParam&) {
  const std::string& scene = engine::SceneManager::ActiveSceneName();
  Globals::s_LevelOverviewDone = true;
  Globals::s_LevelOverviewScene = scene;
  Globals::s_ToursSeen.insert(scene);
  // The tour reports its end every frame until it is stopped.
  if (m_LevelOverviewer) m_LevelOverviewer->Stop();
  SwitchGameState(EGameState::RUNNING);
}

void GameController::OnFadeOut(engine::SceneObject* target, const EventParam& parameter) {
  LevelOverviewFinished(target, parameter);
}

void GameController::OnMusicToggled(bool isOn) {
  engine::Log::Info(std::string("OnMusicToggeled of Game COntroller ") + (isOn ? "True" : "False"));
  if (isOn) {
    engine::Log::Info("Turning on level music");
    PlayMusic();
  } else {
    engine::Log::Info("Turning off level music");
    if (levelMusic) levelMusic->Pause();
  }
}

void GameController::ApplyMusicSwitch() {
  if (engine::Preferences::HasKey(MUSIC_TOGGLE))
    OnMusicToggled(engine::Preferences::GetInt(MUSIC_TOGGLE) == 1);
  else
    PlayMusic();
}

void GameController::PlayMusic() {
  if (!levelMusic) return;
  // Resume where a rewind or the switch paused it; start it when it is not playing at all.
  if (levelMusic->isPaused())
    levelMusic->UnPause();
  else if (!levelMusic->isPlaying())
    levelMusic->Play();
}
