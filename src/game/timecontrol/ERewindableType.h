// What kind of rewindable an object is. Only RUN_TIME changes behaviour: such an object collects
// its child rewindables before its first frame, and the rewind controller destroys it when a
// rewind goes back to its creation. Shooters tag the projectiles they take from the pool
// FROM_OBJECT_POOL; the other values are set on objects in level design.
#pragma once

#include "engine/core/Fields.h"

enum class ERewindableType : int {
  RIGGED_CHARACTER = 0,
  RIGID_BODY = 1,
  RUN_TIME = 2,
  FROM_OBJECT_POOL = 3,
};

ENGINE_ENUM_NAMES(ERewindableType, {0, "RIGGED_CHARACTER"}, {1, "RIGID_BODY"}, {2, "RUN_TIME"},
                  {3, "FROM_OBJECT_POOL"});
