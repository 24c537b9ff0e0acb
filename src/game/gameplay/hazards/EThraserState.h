// The thrasher's phases; the integer is its rewind state.
#pragma once

enum class EThraserState : int { IDLE = 0, COOLDOWN = 1, HITTING = 2 };
