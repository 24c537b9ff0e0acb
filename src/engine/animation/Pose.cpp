/*
 * Blends poses by summing raw quaternion components and rescaling them at the end, which is why
 * sums start from zero quaternions and are not usable as rotations until Normalize has run.
 */
#include "engine/animation/Pose.h"

#include "engine/core/Math.h"

namespace engine {

Pose::Pose() { rotation.fill(math::kIdentity); }

// Turns about x survive the mirror, while turns about y and z reverse: 30 degrees about y becomes
// -30.
glm::quat MirrorRotation(const glm::quat& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }

Pose Pose::Mirrored() const {
  Pose m;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    int j = static_cast<int>(MirrorBone(static_cast<HumanBone>(i)));
    m.rotation[j] = MirrorRotation(rotation[i]);
  }
  m.hipsOffset = {-hipsOffset.x, hipsOffset.y, hipsOffset.z};
  return m;
}

Pose Pose::Zero() {
  Pose p;
  p.rotation.fill(glm::quat(0, 0, 0, 0));
  return p;
}

void Pose::AddWeighted(const Pose& p, float weight) {
  for (int i = 0; i < kHumanBoneCount; ++i) {
    // Offsets from rest stay near identity: keep every sample on the identity's hemisphere so
    // the sum does not cancel.
    glm::quat q = p.rotation[i];
    if (q.w < 0) q = -q;
    rotation[i].w += q.w * weight;
    rotation[i].x += q.x * weight;
    rotation[i].y += q.y * weight;
    rotation[i].z += q.z * weight;
  }
  hipsOffset += p.hipsOffset * weight;
}

void Pose::Normalize(float totalWeight) {
  for (glm::quat& q : rotation) {
    float len = glm::length(q);
    q = len > 1e-6f ? q / len : math::kIdentity;
  }
  // Rotations need only unit length, but the offset is a true average: heights 0 and -0.4 at
  // weights 1 and 3 give -1.2 / 4 = -0.3.
  hipsOffset = totalWeight > 1e-6f ? hipsOffset / totalWeight : glm::vec3(0.0f);
}

void Pose::BlendToward(const Pose& p, float t, BoneMask mask) {
  if (t <= 0) return;
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (mask & (1u << i)) rotation[i] = math::Slerp(rotation[i], p.rotation[i], t);
  if (mask & BoneBit(HumanBone::Hips)) hipsOffset = glm::mix(hipsOffset, p.hipsOffset, math::Clamp01(t));
}

}  // namespace engine
