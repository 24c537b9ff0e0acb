// The kinds of climb jump: the leaving moves of a hold (up, to a side, backward, a drop) and the
// jumps from the ground onto a ledge.
#pragma once

#include "engine/core/Fields.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

enum class ClimbJumpType : int {
  Up = 0,
  Right = 1,
  Left = 2,
  Back = 3,
  FromGroundToHang = 4,
  FromGroundToLower = 5,
  Drop = 6,
  Noone = 7,
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbJumpType, {0, "Up"}, {1, "Right"}, {2, "Left"},
                  {3, "Back"}, {4, "FromGroundToHang"}, {5, "FromGroundToLower"}, {6, "Drop"}, {7, "Noone"});
