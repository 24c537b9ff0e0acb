// A small world for physics tests: a headless engine with an empty active scene, helpers that
// build static and dynamic shapes in a line each, fixed-step stepping, and a component that writes
// down every trigger and collision callback it gets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace physics_test {

// Notes "Enter Other" / "Stay Other" / "Exit Other" for triggers ("Trigger...") and collisions.
class EventLog : public engine::Component {
 public:
  std::vector<std::string> events;
  std::vector<float> times;          // physics-clock time of each event
  engine::Collision lastCollision;   // pointers valid only during the step it came from
  engine::Collision enterCollision;  // the last enter
  int stays = 0;
  bool throwOnEnter = false;

  void OnTriggerEnter(engine::Collider& c) override { Note("TriggerEnter", c.object().name()); }
  void OnTriggerStay(engine::Collider&) override { ++stays; }
  void OnTriggerExit(engine::Collider& c) override { Note("TriggerExit", c.object().name()); }
  void OnCollisionEnter(const engine::Collision& c) override {
    lastCollision = enterCollision = c;
    Note("CollisionEnter", c.object ? c.object->name() : "?");
    if (throwOnEnter) throw std::runtime_error("boom");
  }
  void OnCollisionStay(const engine::Collision& c) override {
    lastCollision = c;
    ++stays;
  }
  void OnCollisionExit(const engine::Collision& c) override {
    Note("CollisionExit", c.object ? c.object->name() : "?");
  }
  void Clear() {
    events.clear();
    times.clear();
    stays = 0;
  }

 private:
  void Note(const char* what, const std::string& other) {
    events.push_back(std::string(what) + " " + other);
    times.push_back(engine::Time::fixedTime());
    if (throwOnEnter && std::string(what) == "TriggerEnter") throw std::runtime_error("boom");
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;

  engine::Scene& scene() { return world.scene(); }
  engine::PhysicsWorld& physics() { return engine::PhysicsWorld::Of(scene()); }

  engine::SceneObject& Object(const std::string& name, const glm::vec3& position,
                              const glm::quat& rotation = engine::math::kIdentity, int layer = 0,
                              engine::Transform* parent = nullptr) {
    auto& o = scene().CreateObject(name, parent);
    o.SetLayer(layer);
    o.transform().SetPositionAndRotation(position, rotation);
    return o;
  }
  engine::BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size, int layer = 0,
                           const glm::quat& rotation = engine::math::kIdentity) {
    auto& box = Object(name, position, rotation, layer).AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    return box;
  }
  engine::BoxCollider& Trigger(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                               int layer = 0) {
    auto& box = Box(name, position, size, layer);
    box.isTrigger = true;
    return box;
  }
  engine::Rigidbody& Body(engine::SceneObject& o, float mass = 1.0f) {
    auto& rb = o.AddComponent<engine::Rigidbody>();
    rb.mass = mass;
    return rb;
  }
  engine::Rigidbody& DynamicBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                                float mass = 1.0f, int layer = 0) {
    auto& box = Box(name, position, size, layer);
    return Body(box.object(), mass);
  }
  engine::Rigidbody& DynamicSphere(const std::string& name, const glm::vec3& position, float radius,
                                   float mass = 1.0f) {
    auto& o = Object(name, position);
    o.AddComponent<engine::SphereCollider>().SetRadius(radius);
    return Body(o, mass);
  }
  // A ramp rising toward +z at `degrees`, `length` long along z, its low edge at z = 0 on y = 0.
  engine::MeshCollider& Slope(const std::string& name, float degrees, float length = 10.0f, float width = 10.0f,
                              int layer = 0) {
    float height = length * std::tan(degrees * engine::math::kDeg2Rad);
    auto& o = Object(name, {0, height * 0.5f, length * 0.5f}, engine::math::kIdentity, layer);
    auto& mesh = o.AddComponent<engine::MeshCollider>();
    mesh.SetShape("wedge", {width, height, length});
    return mesh;
  }
  EventLog& Log(engine::SceneObject& o) { return o.AddComponent<EventLog>(); }

  // Runs whole frames until `steps` more fixed physics steps have been taken.
  void StepPhysics(int steps);
  void StepPhysicsSeconds(float seconds) { StepPhysics(static_cast<int>(std::lround(seconds / 0.02f))); }
};

inline glm::quat Yaw(float degrees) { return engine::math::Euler(0, degrees, 0); }
inline glm::quat Pitch(float degrees) { return engine::math::Euler(degrees, 0, 0); }

}  // namespace physics_test
