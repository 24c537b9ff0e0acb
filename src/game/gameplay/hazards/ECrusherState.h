// The crusher's phases. Nothing leads into CHARGING; RESETTING is final (one slam per level).
#pragma once

enum class ECrusherState : int { IDLE = 0, CHARGING = 1, ATTACKING = 2, RESETTING = 3 };
