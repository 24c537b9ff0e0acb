// Whether the character is alive, as the rewind timeline records it: the character's one state
// integer per sample.
#pragma once

#include "engine/core/Fields.h"

namespace Varnhal::ThirdPersonSystem {

enum class ERewindState : int {
  DEAD = 0,
  ALIVE = 1,
};

}  // namespace Varnhal::ThirdPersonSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::ERewindState, {0, "DEAD"}, {1, "ALIVE"});
