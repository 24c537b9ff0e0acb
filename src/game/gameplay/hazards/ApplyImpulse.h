// A toy to poke: clicking or touching the object gives its rigid body a push in a random
// direction (a point inside the unit sphere, times magnitude). The directions come from a
// generator seeded by the object's name, so a replayed run pushes the same way.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class ApplyImpulse : public engine::Component {
 public:
  float magnitude = 5.0f;

  // The push of one poke.
  void Poke();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;

 private:
  bool PointerHitsMe(glm::vec2 topLeftPixels) const;
  uint32_t rng_ = 1;
};
