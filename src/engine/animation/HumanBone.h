// The humanoid skeleton the animator poses: seventeen bones, named exactly as the bone objects
// under a character are named (the ragdoll and the climbing IK find them by these names).
//
//   Hips ─ Spine ─ Chest ─ Neck ─ Head
//                       ├ LeftUpperArm ─ LeftLowerArm ─ LeftHand     (and Right...)
//        ├ LeftUpperLeg ─ LeftLowerLeg ─ LeftFoot                   (and Right...)
//
// Left is -x of the character, right +x; every bone's rest rotation is the one its object has in
// the figure, and clips give rotations relative to it.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

enum class HumanBone : int {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
};

inline constexpr int kHumanBoneCount = 17;

const char* HumanBoneName(HumanBone bone);
// -1 when the name is not a bone's.
int HumanBoneIndex(std::string_view name);
// The bone of the other side (Left <-> Right); the middle bones are their own mirror.
HumanBone MirrorBone(HumanBone bone);
// The parent bone, or -1 for the hips.
int ParentBone(HumanBone bone);

// A set of bones, as layer masks use it.
using BoneMask = uint32_t;
inline constexpr BoneMask kAllBones = (1u << kHumanBoneCount) - 1;
inline constexpr BoneMask BoneBit(HumanBone b) { return 1u << static_cast<int>(b); }

}  // namespace engine
