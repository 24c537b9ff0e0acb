// Frame-rate independent damping for cameras: the share of a remaining distance to cover this
// frame so that, whatever the frame rate, 99% of it is covered after `dampTime` seconds.
#pragma once

#include <glm/glm.hpp>

namespace engine {

class CameraDamping {
 public:
  // `amount` is what is left to travel; returns the part of it to travel now.
  static float Damp(float amount, float dampTime, float dt);
  static glm::vec3 Damp(const glm::vec3& amount, const glm::vec3& dampTime, float dt);
  // The blend factor for interpolating toward a target this frame (0: stay, 1: arrive).
  static float Factor(float dampTime, float dt);
};

}  // namespace engine
