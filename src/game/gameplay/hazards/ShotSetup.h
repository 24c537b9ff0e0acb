// What both shooters do with a shot: take it from the shared pool inactive at a pose, hand it to
// the level's rewind controller (so a rewind flies it back), and mark it as a pool object (a
// rewind only switches it off, never destroys it). The caller then sets it up and switches it on.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

class ShotSetup {
 public:
  // Null when the scene has no ObjectPooler (the shooter reports it once).
  static engine::SceneObject* Take(engine::Component& shooter, const engine::SceneObject& shotTemplate,
                                   const glm::vec3& position, const glm::quat& rotation, int poolSize);
  // The shot's rewindable becomes FROM_OBJECT_POOL.
  static void MarkPooled(engine::SceneObject& shot);
  // A uniform draw in [0, n) from a fixed-seed generator (n at least 1).
  static int Draw(uint32_t& state, int n);
};
