// The physics layer plan as layer masks: player 15, ground 14, lower-climb ledges 17, ledges 18
// and 19, ladders 20.
#pragma once

#include <cstdint>

struct LayerMaskManager {
  static constexpr int32_t IgnoreOnlyPlayer = -32769;  // every layer but the player's
  static constexpr int32_t GroundMask = 0x4000;
  static constexpr int32_t LowerClimbMask = 0x20000;
  static constexpr int32_t ClimbMask = 0xc0000;
  static constexpr int32_t LadderMask = 0x100000;
};
