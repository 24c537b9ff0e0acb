// The spikes' phases; the integer is their rewind state.
#pragma once

enum class ESpikesState : int { IDLE = 0, CHARGING = 1, ATTACKING = 2 };
