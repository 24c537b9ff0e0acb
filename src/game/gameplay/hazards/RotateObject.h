// Turns its object about its local vertical axis every physics step, whatever rewind and slow
// motion do.
#pragma once

#include "engine/core/Component.h"

class RotateObject : public engine::Component {
 public:
  float angularSpeed = 15.0f;  // degrees per second

  void Describe(engine::Fields& f) override;
  void OnPhysicsStep() override;
};
