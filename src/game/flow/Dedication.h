// The start-up screen: the game's title and its short animation stay for m_TransitionTime
// seconds, then a first-time player goes on to the tutorial and everyone else (the tutorial
// finished or skipped once: "SKIP_TUTORIAL" stored) to the level selection, through the loading
// scene.
#pragma once

#include <string>

#include "engine/core/Component.h"

class Dedication : public engine::Component {
 public:
  static inline const std::string SKIP_TUTORIAL = "SKIP_TUTORIAL";

  float m_TransitionTime = 5.0f;  // seconds of game time

  void Describe(engine::Fields& f) override;
  void OnStart() override;

 private:
  engine::Sequence Transition();
};
