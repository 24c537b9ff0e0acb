// A predicted climb jump: the launch velocity, the grab point it arrives at, the flight time and
// whether a solution was found at all. The empty launch has none.
#pragma once

#include <glm/glm.hpp>

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

struct LaunchData {
  glm::vec3 initialVelocity{0.0f};
  glm::vec3 target{0.0f};
  float timeToTarget = 0.0f;  // seconds
  bool foundSolution = false;

  LaunchData() = default;
  LaunchData(const glm::vec3& velocity, const glm::vec3& targetPoint, float time, bool found)
      : initialVelocity(velocity), target(targetPoint), timeToTarget(time), foundSolution(found) {}
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
