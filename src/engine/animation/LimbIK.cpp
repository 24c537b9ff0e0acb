/*
 * Turns bones by world-space rotations worked out from current joint positions. The limb solver
 * finds the two joint angles that give the wanted reach, bends the limb in its plane, then swings
 * it onto the goal. The look-at turn is a single capped rotation. Both leave the bones untouched
 * when the weight or a direction is too small to use.
 */
#include "engine/animation/LimbIK.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

float SafeAcos(float x) { return std::acos(math::Clamp(x, -1.0f, 1.0f)); }

}  // namespace

void LimbIK::SolveTwoBone(Transform& upper, Transform& lower, Transform& end, const glm::vec3& goal,
                          const glm::vec3& pole, float weight) {
  weight = math::Clamp01(weight);
  if (weight <= 0) return;
  glm::vec3 a = upper.position(), b = lower.position(), c = end.position();
  glm::vec3 t = glm::mix(c, goal, weight);
  float lab = glm::length(b - a), lcb = glm::length(c - b);
  if (lab < 1e-5f || lcb < 1e-5f) return;
  const float eps = 1e-4f;
  // Keeps the triangle solvable: two bones of length 1 reach at most 1.9999, and a goal on the
  // root joint cannot cause a division by zero.
  float lat = math::Clamp(glm::length(t - a), eps, lab + lcb - eps);

  glm::vec3 ac = math::Normalized(c - a), ab = math::Normalized(b - a), at = math::Normalized(t - a);
  if (glm::length(at) < 0.5f) return;
  float acAb0 = SafeAcos(glm::dot(ac, ab));
  float baBc0 = SafeAcos(glm::dot(math::Normalized(a - b), math::Normalized(c - b)));
  float acAt0 = SafeAcos(glm::dot(ac, at));
  // Law of cosines: with both bones and the reach at length 1, this is acos(0.5), 60 degrees.
  float acAb1 = SafeAcos((lcb * lcb - lab * lab - lat * lat) / (-2 * lab * lat));
  float baBc1 = SafeAcos((lat * lat - lab * lab - lcb * lcb) / (-2 * lab * lcb));

  // The bend plane: the one the limb bends in now, or toward the pole when it is straight.
  glm::vec3 axis0 = glm::cross(ac, ab);
  if (glm::length(axis0) < 1e-4f) axis0 = glm::cross(ac, pole);
  if (glm::length(axis0) < 1e-6f) return;
  axis0 = glm::normalize(axis0);
  glm::vec3 axis1 = glm::cross(ac, at);
  // A vanishing cross product means the directions agree or oppose; an angle above 1 radian tells
  // the second case, which turns about the bend axis.
  glm::quat r2 = glm::length(axis1) > 1e-6f ? glm::angleAxis(acAt0, glm::normalize(axis1))
                                            : (acAt0 > 1.0f ? glm::angleAxis(acAt0, axis0) : math::kIdentity);

  // Bend the triangle to the new reach, then swing it onto the target.
  glm::quat r0 = glm::angleAxis(acAb1 - acAb0, axis0);
  glm::quat r1 = glm::angleAxis(baBc1 - baBc0, axis0);
  glm::quat upperRot = upper.rotation(), lowerRot = lower.rotation();
  upper.SetRotation(glm::normalize(r2 * r0 * upperRot));
  lower.SetRotation(glm::normalize(r2 * r1 * r0 * lowerRot));
}

void LimbIK::TurnToward(Transform& bone, const Transform& eye, const glm::vec3& target, float fraction,
                        float maxDegrees) {
  fraction = math::Clamp01(fraction);
  if (fraction <= 0) return;
  glm::vec3 fwd = eye.forward();
  glm::vec3 dir = math::Normalized(target - eye.position());
  if (glm::length(dir) < 0.5f) return;
  float angle = math::Angle(fwd, dir);
  if (angle < 1e-3f) return;
  glm::quat full = math::FromToRotation(fwd, dir);
  // The cap comes before the fraction: 90 degrees away, capped at 60, with fraction 0.5, turns 30.
  float limit = std::min(angle, std::max(0.0f, maxDegrees));
  glm::quat limited = math::Slerp(math::kIdentity, full, limit / angle);
  glm::quat step = math::Slerp(math::kIdentity, limited, fraction);
  bone.SetRotation(glm::normalize(step * bone.rotation()));
}

}  // namespace engine
