// The phases of a time effect's fade: ramping in, fully on, ramping out, off.
#pragma once

#include "engine/core/Fields.h"

enum class ETimeEffectState : int {
  ACTIVATING = 0,
  ACTIVE = 1,
  DEACTIVATING = 2,
  NOT_ACTIVE = 3,
};

ENGINE_ENUM_NAMES(ETimeEffectState, {0, "ACTIVATING"}, {1, "ACTIVE"}, {2, "DEACTIVATING"}, {3, "NOT_ACTIVE"});
