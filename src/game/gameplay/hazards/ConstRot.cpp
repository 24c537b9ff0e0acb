/*
 * Scales the turn by frame time and slow motion, after the rewind, range and axis tests have
 * passed.
 */
#include "game/gameplay/hazards/ConstRot.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/events/Globals.h"
#include "game/events/UtilityFuncs.h"

ENGINE_REGISTER_COMPONENT(ConstRot);

void ConstRot::Describe(engine::Fields& f) {
  f("m_Axis", m_Axis);
  f("m_AngularSpeed", m_AngularSpeed);
  f("avoidRange", avoidRange);
}

void ConstRot::OnFrame() {
  if (Globals::s_Rewinding) return;
  if (!avoidRange && !UtilityFuncs::IsWithinPlayerRange(transform().position())) return;
  // The dot product is the squared length; a zero axis gives no direction to turn about.
  if (glm::dot(m_Axis, m_Axis) <= 0.0f) return;
  transform().Rotate(m_Axis, m_AngularSpeed * engine::Time::deltaTime() * Globals::timeSlowScale);
}
