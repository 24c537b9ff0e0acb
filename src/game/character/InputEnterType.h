// How an ability's button arms its entry (the input latch of ThirdPersonAbility).
#pragma once

#include "engine/core/Fields.h"

namespace Varnhal::ThirdPersonSystem {

enum class InputEnterType : int {
  ButtonDown = 0,      // the button went down this frame; the latch holds until the next physics step
  ButtonPressing = 1,  // every frame, whether the button is held
  ButtonReleased = 2,  // the button went up this frame; the latch holds until the next physics step
  Noone = 3,           // every frame: the ability needs no button
};

}  // namespace Varnhal::ThirdPersonSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::InputEnterType, {0, "ButtonDown"}, {1, "ButtonPressing"},
                  {2, "ButtonReleased"}, {3, "Noone"});
