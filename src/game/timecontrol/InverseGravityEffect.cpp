/*
 * Registers the component and binds its three settings to the field names that level data uses.
 */
#include "game/timecontrol/InverseGravityEffect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

ENGINE_REGISTER_COMPONENT(InverseGravityEffect);

void InverseGravityEffect::Describe(engine::Fields& f) {
  f("m_UpWardSpeed", m_UpWardSpeed);
  f("m_RotationSpeed", m_RotationSpeed);
  f("rotationAxis", rotationAxis);
}
