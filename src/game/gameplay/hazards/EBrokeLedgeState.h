// The breaking ledge's phases; the integer is its rewind state (MARKED_TO_DESTROY is the
// no-state value, so a rewind never restores it).
#pragma once

enum class EBrokeLedgeState : int { MARKED_TO_DESTROY = -1, IDLE = 0, SHAKING = 1 };
