/*
 * Each physics step aims at the current point on the ground plane, moves at most one step's travel
 * towards it, and turns by a limited angle.
 */
#include "game/timecontrol/lab/LabWalker.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(LabWalker);

namespace {
constexpr float kReached = 0.05f;  // metres
}

void LabWalker::Describe(engine::Fields& f) {
  f("points", points);
  f("speed", speed);
  f("turnSpeed", turnSpeed);
  f.Require(std::isfinite(speed) && speed >= 0, "speed", "must be 0 or more metres per second");
  f.Require(std::isfinite(turnSpeed) && turnSpeed >= 0, "turnSpeed", "must be 0 or more degrees per second");
}

void LabWalker::OnStart() { body_ = GetComponent<engine::Rigidbody>(); }

void LabWalker::OnPhysicsStep() {
  if (Globals::s_Rewinding || points.empty()) return;
  // The index is public, so it is brought back into range before it is used on the list.
  if (next < 0 || next >= static_cast<int>(points.size())) next = 0;
  const float dt = engine::Time::deltaTime();
  glm::vec3 position = transform().position();
  glm::vec3 to = points[static_cast<size_t>(next)] - position;
  // Height is ignored: the walker keeps its own y.
  to.y = 0.0f;
  float distance = glm::length(to);
  // Returning here also keeps the division below away from zero.
  if (distance < kReached) {
    next = (next + 1) % static_cast<int>(points.size());
    return;
  }
  const glm::vec3 direction = to / distance;
  // The min stops it overshooting: at 10 m/s and a 0.02 s step it could go 0.2 m, but with 0.12 m
  // left it goes 0.12.
  position += direction * std::min(distance, speed * dt);
  const glm::quat facing =
      engine::math::RotateTowards(transform().rotation(), engine::math::LookRotation(direction), turnSpeed * dt);
  engine::Rigidbody* body = body_.get();
  if (body && body->isKinematic()) {
    body->MovePosition(position);
    body->MoveRotation(facing);
  } else {
    transform().SetPositionAndRotation(position, facing);
  }
}
