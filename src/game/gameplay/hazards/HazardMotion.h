// The one step of a hazard that travels to a mark: spikes, the crusher and the thrasher move by a
// step per frame and stop when they come within a radius of their mark. A step long enough to
// carry them past the mark (a fast hazard, a long frame) or a path that misses it would leave them
// travelling for ever; the step ends at the point of the path nearest the mark instead, and that
// counts as arriving.
#pragma once

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

class HazardMotion {
 public:
  // Moves `t` by `step` (world space); true when it has arrived at `mark` (within `radius`, or at
  // the nearest point of its path to the mark).
  static bool Advance(engine::Transform& t, const glm::vec3& step, const glm::vec3& mark, float radius);
};
