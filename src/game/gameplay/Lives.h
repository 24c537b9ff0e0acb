// The player's stored lives ("LIVES", 0 to 2) and their two icons on the in-level screen. A life
// spent on the game-over dialog, or a rewarded advert watched to the end (which refills both),
// becomes the revive request DO_SETUP_FOR_REVIVE. Each change of the count is saved at once.
//
// A revive is only granted from the game-over state: a late advert reward (arriving after the
// level went on) and a life asked for with none left do nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/flow/EGameState.h"

class Lives : public engine::Component {
 public:
  static inline const std::string KEY_LIVES = "LIVES";
  static constexpr int kMaxLives = 2;

  std::vector<engine::Ref<engine::SceneObject>> m_Lives;  // the life icons; the first two are driven
  int lives = kMaxLives;

  // Shows icon i when i < lives, for the icons there are (at most two).
  void refresh();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;

 private:
  void OnLifeUtilized();
  void OnVideoAdFinished();
  void SaveAndRevive();

  EGameState gameState_ = EGameState::INITIALIZING;
};
