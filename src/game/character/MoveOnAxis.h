// Which world axes the character's root motion may move it along: a level laid out on a line
// drops the sideways part of every animation's motion.
#pragma once

#include "engine/core/Fields.h"

namespace Varnhal::ThirdPersonSystem {

enum class MoveOnAxis : int {
  XYZ = 0,  // no restriction
  YZ = 1,   // motion along world x is dropped
  XY = 2,   // motion along world z is dropped
};

}  // namespace Varnhal::ThirdPersonSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::MoveOnAxis, {0, "XYZ"}, {1, "YZ"}, {2, "XY"});
