// Spins a few UI images (a loading ring) at 100 degrees per second about their z axes.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class CircleAnimation : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> animObjects;

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
};
