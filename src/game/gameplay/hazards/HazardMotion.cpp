#include "game/gameplay/hazards/HazardMotion.h"

#include "engine/core/Transform.h"

bool HazardMotion::Advance(engine::Transform& t, const glm::vec3& step, const glm::vec3& mark, float radius) {
  const glm::vec3 p = t.position();
  const float length2 = glm::dot(step, step);
  glm::vec3 next = p + step;
  bool nearest = false;
  if (length2 > 0.0f) {
    // Where along this step the path comes nearest the mark (0 here, 1 at the step's end).
    const float along = glm::dot(mark - p, step) / length2;
    if (along <= 1.0f) {
      next = p + step * glm::clamp(along, 0.0f, 1.0f);
      nearest = true;
    }
  }
  t.SetPosition(next);
  const glm::vec3 d = mark - next;
  return nearest || glm::dot(d, d) <= radius * radius;
}
