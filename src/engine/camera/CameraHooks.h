// What the cameras need from other parts of the engine, as functions set once at start-up:
// a sphere cast that keeps cameras out of walls. Without it, cameras pass through walls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class SceneObject;

class CameraHooks {
 public:
  // A sphere of `radius` swept from `origin` along the unit `direction` up to `maxDistance`,
  // against the layers of `layerMask`, ignoring triggers: the distance the sphere's centre
  // travels before it touches something, or nothing when the way is clear.
  using ObstacleCast = std::function<std::optional<float>(const glm::vec3& origin, const glm::vec3& direction,
                                                          float maxDistance, float radius, int32_t layerMask)>;

  static void SetObstacleCast(ObstacleCast cast);
  static const ObstacleCast& obstacleCast();
};

}  // namespace engine
