// The side of the character on which the wall of a wall run lies.
#pragma once

#include "engine/core/Fields.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

enum class WallDirection { Left = 0, Right = 1 };

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::ClimbingSystem::WallDirection, {0, "Left"}, {1, "Right"});
