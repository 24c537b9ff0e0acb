// The breaking ledge's phases; the integer is its rewind state, except MARKED_TO_DESTROY, the
// no-state value, which the ledge records as BrokeLedge::kBroken.
#pragma once

enum class EBrokeLedgeState : int { MARKED_TO_DESTROY = -1, IDLE = 0, SHAKING = 1 };
