// Keeps its object facing the screen: every frame it takes the main camera's rotation.
#pragma once

#include "engine/core/Component.h"

class Billboarding : public engine::Component {
 public:
  void OnFrame() override;
};
