// The settings panel's ghost switch: whether the ghost of the best run races beside the player
// ("GHOST_TOGGLE", on when absent). A change is written at once and, like the panel's other
// switches, saved to storage when the panel closes; in a level the ghost comes and goes with it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Toggle;
}

class GhostSwitch : public engine::Component {
 public:
  engine::Ref<engine::Toggle> toggle;

  // The toggle's change handler.
  void Toggled();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
};
