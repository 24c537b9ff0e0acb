// Inverse kinematics on bone transforms: a two-bone limb (upper, lower, end) reaching for a point
// with its middle joint bending toward a pole direction, and a chain of bones turning to look at
// a point. Both work in world space on the transforms' rotations; bone lengths are kept.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Transform;

class LimbIK {
 public:
  // Moves `end` toward `target` by `weight` (0 to 1) by turning `upper` and `lower`. `pole` is the
  // world direction the middle joint moves toward when the limb starts straight. A target out of
  // reach stretches the limb straight toward it.
  static void SolveTwoBone(Transform& upper, Transform& lower, Transform& end, const glm::vec3& target,
                           const glm::vec3& pole, float weight);

  // Turns `bone` so that the forward axis of `eye` (which moves with it) heads toward `target` by
  // `fraction` (0 to 1) of the remaining angle, never past `maxDegrees` from where it faces now.
  static void TurnToward(Transform& bone, const Transform& eye, const glm::vec3& target, float fraction,
                         float maxDegrees);
};

}  // namespace engine
