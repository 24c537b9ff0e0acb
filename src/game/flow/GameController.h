// The level's game controller: owns the level's game state, switches it in answer to the bus
// (pause, death, the clock, the finish, the end of the camera tour), turns player input on and
// off with each switch and announces every switch, plays the level music, and carries out the
// level's scene changes (restart and revive reload the level; home and continue go through the
// loading scene). One per level scene.
#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/events/GameAction.h"
#include "game/flow/EGameState.h"
#include "game/flow/LevelOverview.h"

class GameController : public engine::Component {
 public:
  static inline const std::string MUSIC_TOGGLE = "MUSIC_TOGGLE";

  EGameState m_CurrentGameState = EGameState::INITIALIZING;
  // The tour: given in the file, or the one on the controller's own object; the music is on the
  // controller's object. Either may be missing.
  engine::Ref<LevelOverview> m_LevelOverviewer;
  engine::Ref<engine::AudioSource> levelMusic;

  // Stores the state, runs its entry action and publishes GAME_CONTROLLER_STATE_CHANGED; the
  // current state again does nothing.
  void SwitchGameState(EGameState newState);

  // Button handlers (wired to the in-level canvas).
  void SkipLevelOverviewButton();
  void OnButtonPause();
  void ResetGame();
  void OnButtonMainMenu();
  void OnButtonNextChallenge();
  void RestartLevel();
  void LevelOverviewFinished(engine::SceneObject* target, const Varnhal::ThirdPersonSystem::EventParam& parameter);
  void OnFadeOut(engine::SceneObject* target, const Varnhal::ThirdPersonSystem::EventParam& parameter);
  // Also the settings dialog's music switch.
  void OnMusicToggled(bool isOn);

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;

 private:
  // Whether the player has seen this level's camera tour (in this run of the game); a level
  // whose tour was seen starts straight in play.
  static bool TourSeen();
  // The level music as the stored switch says: on or off, and playing when nothing is stored.
  void ApplyMusicSwitch();
  void PlayMusic();
};
