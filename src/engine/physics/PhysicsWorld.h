// The physics world of a scene: gravity, the layer collision matrix and the Bullet simulation of the
// scene's rigid bodies, colliders and joints. One exists per scene (a scene system); the Bullet world
// behind it is made when the first collider or body is enabled, so scenes without physics cost
// nothing.
//
// Each fixed step (Scene::PhysicsStep): Simulate first places what was enabled since the last step
// and follows the transforms that game code moved (only those whose version changed), then runs
// one Bullet step and writes the poses of the bodies that moved back into their transforms;
// AfterSimulate then delivers trigger and collision callbacks (enter, stay, exit) to the enabled
// components of both objects (and of the rigid body's object when a collider sits on a child).
// AfterLateFrame adds collider outlines to the debug lines when those are enabled.
//
// Layers: by default every layer collides with every layer. assets/project.json lists the pairs
// that do not:  "collisionMatrix": {"ignore": [["Player", "Props"], [15, 20]]}  (names or numbers).
// Changes made at run time belong to the scene's world and end with the scene.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/SceneSystem.h"

namespace engine {

class PhysicsBackend;

class PhysicsWorld final : public SceneSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the engine's active scene, or null when there is none.
  static PhysicsWorld* Active();
  static PhysicsWorld& Of(Scene& scene);

  const glm::vec3& gravity() const { return gravity_; }
  // Applies to every body that uses gravity, at once; a non-finite value is refused (logged).
  void SetGravity(const glm::vec3& gravity);

  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  // The layers that `layer` collides with, as a mask.
  uint32_t CollisionMask(int layer) const;

  // Null until the first collider or body is enabled.
  PhysicsBackend* backend() const { return backend_.get(); }
  PhysicsBackend& EnsureBackend();

  void Simulate(float step) override;
  void AfterSimulate() override;
  void AfterLateFrame() override;

 private:
  void ReadProjectMatrix();

  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  uint32_t matrix_[32];
  std::unique_ptr<PhysicsBackend> backend_;
};

}  // namespace engine
