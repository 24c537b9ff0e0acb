// The base of every collider (box, sphere, capsule, mesh). The physics layer builds on it.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class Collider : public Component {
 public:
  bool isTrigger = false;
};

}  // namespace engine
