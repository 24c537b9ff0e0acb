/*
 * Exponential decay toward a target, applied to each axis separately for vectors.
 */
#include "engine/camera/CameraDamping.h"

#include <cmath>

namespace engine {

float CameraDamping::Factor(float dampTime, float dt) {
  // When both are zero, dt wins: no time passed, no movement.
  if (dampTime <= 0 || dt <= 0) return dt <= 0 ? 0.0f : 1.0f;
  constexpr float kLn100 = 4.60517019f;  // 1% left after dampTime
  // With dampTime 1 and dt 0.5 the factor is 0.9; two such steps leave 1%.
  return 1.0f - std::exp(-kLn100 * dt / dampTime);
}

float CameraDamping::Damp(float amount, float dampTime, float dt) { return amount * Factor(dampTime, dt); }

glm::vec3 CameraDamping::Damp(const glm::vec3& amount, const glm::vec3& dampTime, float dt) {
  return {Damp(amount.x, dampTime.x, dt), Damp(amount.y, dampTime.y, dt), Damp(amount.z, dampTime.z, dt)};
}

}  // namespace engine
