// Distance tests shared by hazards, props and the camera tour.
#pragma once

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

struct UtilityFuncs {
  // The boundary counts as reached.
  static bool IsReachedThePoint(const glm::vec3& p1, const glm::vec3& p2, float destCheckRadii);
  static bool IsReachedThePoint(const engine::Transform& p1, const engine::Transform& p2, float destCheckRadii);
  // Strictly inside Globals::s_UpdateCheckRange of the character (false without a character).
  static bool IsWithinPlayerRange(const glm::vec3& objectPosition);
};
