// The physics layer plan as layer masks: player 15, ground 14, lower-climb ledges 17, ledges 18
// and 19, ladders 20 (the layers by name, and the masks the game's code uses, are in Layers.h).
#pragma once

#include <cstdint>

#include "game/events/Layers.h"

struct LayerMaskManager {
  static constexpr int32_t IgnoreOnlyPlayer = Layers::AllButPlayer;  // every layer but the player's
  static constexpr int32_t GroundMask = Layers::Mask(Layers::Ground);
  static constexpr int32_t LowerClimbMask = Layers::Mask(Layers::LowerClimb);
  static constexpr int32_t ClimbMask = Layers::Ledges;
  static constexpr int32_t LadderMask = Layers::Mask(Layers::Ladder);
};
