/*
 * Pushes the object's rigid body when a click or touch lands on it. OnFrame reads the input,
 * PointerHitsMe casts a ray from the main camera through the pointer, and Poke draws the push.
 * Poke is also registered as a method that can be called by name.
 */
#include "game/gameplay/hazards/ApplyImpulse.h"

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasSystem.h"

ENGINE_REGISTER_COMPONENT(ApplyImpulse);

void ApplyImpulse::Describe(engine::Fields& f) {
  f("magnitude", magnitude);
  f.Method("Poke", [this](const engine::MethodArg&) { Poke(); });
}

// Setting the lowest bit keeps the seed from being zero, a state that xorshift could not leave.
void ApplyImpulse::OnCreate() { rng_ = static_cast<uint32_t>(std::hash<std::string>{}(object().name())) | 1u; }

void ApplyImpulse::Poke() {
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) return;
  auto next = [this] {
    // xorshift32: small, and the same on every platform.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Maps the 32-bit range onto -1 to 1: 0 would give -1 and 4294967295 gives 1.
    return static_cast<float>(rng_) / 4294967295.0f * 2.0f - 1.0f;
  };
  glm::vec3 v;
  // Points of the cube outside the unit sphere are drawn again: (0.9, 0.9, 0.9) has a squared
  // length of 2.43 and is rejected, (0.5, 0.5, 0.5) has 0.75 and is kept.
  do v = {next(), next(), next()};
  while (glm::dot(v, v) > 1.0f);
  body->AddForce(v * magnitude, engine::ForceMode::Impulse);
}

bool ApplyImpulse::PointerHitsMe(glm::vec2 topLeft) const {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  // Flips y to count from the bottom: 100 from the top of a 1080-pixel screen becomes 980.
  const glm::vec2 screen{topLeft.x, engine::Input::screenSize().y - topLeft.y};
  // A press on the interface is the interface's.
  if (scene().System<engine::CanvasSystem>().IsPointerOverUI(screen)) return false;
  glm::vec3 origin, direction;
  cam->ScreenPointToRay(screen, origin, direction);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, direction, hit, 500.0f)) return false;
  return hit.collider &&
         (&hit.collider->object() == &object() || hit.collider->object().GetComponentInParent<ApplyImpulse>() == this);
}

void ApplyImpulse::OnFrame() {
  // A touch may also move the mouse; it counts once.
  const int touches = engine::Input::touchCount();
  if (touches == 0 && engine::Input::GetMouseButtonDown(0) && PointerHitsMe(engine::Input::mousePosition())) Poke();
  for (int i = 0; i < touches; ++i) {
    const engine::Touch t = engine::Input::GetTouch(i);
    if (t.phase == engine::TouchPhase::Began && PointerHitsMe(t.position)) Poke();
  }
}
