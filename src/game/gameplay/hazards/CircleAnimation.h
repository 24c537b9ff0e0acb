// Spins a few UI images (a loading ring) at 100 degrees per second about their z axes. A ring that
// shows while the game is held still (the advert's, which sets the time scale to 0) turns on
// unscaled time (m_UnscaledTime), so that it still says something is going on.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class CircleAnimation : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> animObjects;
  bool m_UnscaledTime = false;

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
};
