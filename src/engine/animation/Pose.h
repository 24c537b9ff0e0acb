// A pose of the humanoid skeleton: each bone's rotation relative to its rest rotation, and an
// offset of the hips from their rest position (crouching lowers it). Poses blend by weight
// (normalised quaternion sums), mirror across the character's x = 0 plane, and layer over each
// other through a bone mask.
#pragma once

#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/HumanBone.h"

namespace engine {

class Pose {
 public:
  std::array<glm::quat, kHumanBoneCount> rotation;
  glm::vec3 hipsOffset{0.0f};

  Pose();  // the rest pose

  glm::quat& operator[](HumanBone b) { return rotation[static_cast<int>(b)]; }
  const glm::quat& operator[](HumanBone b) const { return rotation[static_cast<int>(b)]; }

  // The pose seen in a mirror across x = 0: left and right swap and turn the other way.
  Pose Mirrored() const;

  // Weighted sums: start from Zero(), AddWeighted each pose, then Normalize with the sum of the
  // weights. A bone no sample moved normalises to rest.
  static Pose Zero();
  void AddWeighted(const Pose& p, float weight);
  void Normalize(float totalWeight);

  // Moves the masked bones (and the hips offset, when the hips are masked) toward `p` by t.
  void BlendToward(const Pose& p, float t, BoneMask mask);
};

// The rotation a mirror across x = 0 makes of q.
glm::quat MirrorRotation(const glm::quat& q);

}  // namespace engine
