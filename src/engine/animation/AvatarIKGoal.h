// The four limb goals of the humanoid IK: where a hand or foot should be, and how it should turn.
#pragma once

namespace engine {

enum class AvatarIKGoal : int { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

inline constexpr int kAvatarIKGoalCount = 4;

}  // namespace engine
