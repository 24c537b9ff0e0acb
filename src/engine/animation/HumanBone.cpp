/*
 * Answers questions about bones from two constant tables, both indexed by the HumanBone value. A
 * change to the enum's order must be repeated in both tables and in the number ranges of
 * MirrorBone.
 */
#include "engine/animation/HumanBone.h"

namespace engine {
namespace {

constexpr const char* kNames[kHumanBoneCount] = {
    "Hips",         "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
    "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};

// Every parent has a lower index than its child, so a loop in index order meets the parent first.
constexpr int kParents[kHumanBoneCount] = {-1, 0,  1,  2, 3,  // hips to head
                                           2,  5,  6,         // left arm hangs from the chest
                                           2,  8,  9,         // right arm
                                           0,  11, 12,        // left leg hangs from the hips
                                           0,  14, 15};       // right leg

}  // namespace

const char* HumanBoneName(HumanBone bone) { return kNames[static_cast<int>(bone)]; }

int HumanBoneIndex(std::string_view name) {
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

// Each limb is three consecutive values with the right one straight after the left: LeftHand 7
// becomes 10, RightHand, and 10 goes back to 7.
HumanBone MirrorBone(HumanBone bone) {
  int i = static_cast<int>(bone);
  if (i >= 5 && i <= 7) return static_cast<HumanBone>(i + 3);
  if (i >= 8 && i <= 10) return static_cast<HumanBone>(i - 3);
  if (i >= 11 && i <= 13) return static_cast<HumanBone>(i + 3);
  if (i >= 14 && i <= 16) return static_cast<HumanBone>(i - 3);
  return bone;
}

int ParentBone(HumanBone bone) { return kParents[static_cast<int>(bone)]; }

}  // namespace engine
