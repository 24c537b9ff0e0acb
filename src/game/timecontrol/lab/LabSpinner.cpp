/*
 * Turns a platform at a steady rate in the physics step, scaled by the shared slow-motion factor
 * and halted while a rewind plays.
 */
#include "game/timecontrol/lab/LabSpinner.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(LabSpinner);

void LabSpinner::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("degreesPerSecond", degreesPerSecond);
  f.Require(std::isfinite(degreesPerSecond), "degreesPerSecond", "must be a number");
}

void LabSpinner::OnStateChanged(EControllerState newState) {
  TimeRewindable::OnStateChanged(newState);
  if (engine::Rigidbody* body = rb.get()) {
    // The base has to run first: on the return to recording it makes the body dynamic with
    // gravity, which these two calls then undo.
    body->SetKinematic(true);
    body->SetUseGravity(false);
  }
}

void LabSpinner::OnPhysicsStep() {
  if (Globals::s_Rewinding) return;
  // At 45 degrees per second, a scale of 0.5 and a step of 0.02 s, this is 0.45 degrees.
  const float degrees = degreesPerSecond * Globals::timeSlowScale * engine::Time::deltaTime();
  const glm::quat turned = glm::angleAxis(glm::radians(degrees), engine::math::kUp) * transform().rotation();
  if (engine::Rigidbody* body = rb.get())
    body->MoveRotation(turned);
  else
    transform().SetRotation(turned);
}
