/*
 * Distance tests that compare squared lengths, which avoids a square root.
 */
#include "game/events/UtilityFuncs.h"

#include "engine/core/Transform.h"
#include "game/events/Globals.h"

bool UtilityFuncs::IsReachedThePoint(const glm::vec3& p1, const glm::vec3& p2, float destCheckRadii) {
  glm::vec3 d = p1 - p2;
  // The edge counts as reached: points 5 apart with radius 5 compare 25 with 25 and pass.
  return glm::dot(d, d) <= destCheckRadii * destCheckRadii;
}

bool UtilityFuncs::IsReachedThePoint(const engine::Transform& p1, const engine::Transform& p2, float destCheckRadii) {
  return IsReachedThePoint(p1.position(), p2.position(), destCheckRadii);
}

bool UtilityFuncs::IsWithinPlayerRange(const glm::vec3& objectPosition) {
  engine::Transform* character = Globals::s_CharacterTransform.get();
  // With no character registered, nothing is in range.
  if (!character) return false;
  glm::vec3 d = character->position() - objectPosition;
  return glm::dot(d, d) < Globals::s_UpdateCheckRange * Globals::s_UpdateCheckRange;
}
