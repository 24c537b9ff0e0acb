// The logical buttons of the character's input component, by which abilities and touch buttons
// pick their button record (InputManager::GetInputReference). Files may give a value by name.
#pragma once

#include "engine/core/Fields.h"

namespace Varnhal::ThirdPersonSystem {

enum class InputReference : int {
  Jump = 0,
  Roll = 1,
  Walk = 2,
  TimeSlow = 3,
  TimeRewind = 4,
  Drop = 5,
  Interact = 6,
  Toggle = 7,
  RightWeapon = 8,
  LeftWeapon = 9,
  Zoom = 10,  // has no record: no input name exists for it
  Fire = 11,
  Reload = 12,
  Action01 = 13,
  Action02 = 14,
  Action03 = 15,
};

}  // namespace Varnhal::ThirdPersonSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::InputReference, {0, "Jump"}, {1, "Roll"}, {2, "Walk"}, {3, "TimeSlow"},
                  {4, "TimeRewind"}, {5, "Drop"}, {6, "Interact"}, {7, "Toggle"}, {8, "RightWeapon"}, {9, "LeftWeapon"},
                  {10, "Zoom"}, {11, "Fire"}, {12, "Reload"}, {13, "Action01"}, {14, "Action02"}, {15, "Action03"});
