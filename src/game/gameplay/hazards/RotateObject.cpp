/*
 * Turns the object by angularSpeed times the step time; at 15 degrees per second a full turn takes
 * 24 seconds.
 */
#include "game/gameplay/hazards/RotateObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(RotateObject);

void RotateObject::Describe(engine::Fields& f) { f("angularSpeed", angularSpeed); }

void RotateObject::OnPhysicsStep() {
  transform().Rotate(glm::vec3(0.0f, 1.0f, 0.0f), angularSpeed * engine::Time::deltaTime());
}
