// The final screen, after the last level: a link to rate the game on its store page, and home.
#pragma once

#include "engine/core/Component.h"

class finalScene : public engine::Component {
 public:
  void OnRateAccepted();
  void OnHomeButton();

  void Describe(engine::Fields& f) override;
};
