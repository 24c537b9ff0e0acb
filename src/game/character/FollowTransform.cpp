/*
 * Recomputes the object's position from its target at the start and again in every late frame,
 * keeping no state in between.
 */
#include "game/character/FollowTransform.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(FollowTransform);

void FollowTransform::Describe(engine::Fields& f) {
  f("m_Target", m_Target);
  f("m_Offset", m_Offset);
}

void FollowTransform::OnStart() { Follow(); }

void FollowTransform::OnLateFrame() { Follow(); }

void FollowTransform::Follow() {
  const engine::Transform* target = m_Target.get();
  if (!target) return;
  // Only the target's rotation turns the offset, not its scale, so the distance stays the length
  // of m_Offset.
  transform().SetPosition(target->position() + target->rotation() * m_Offset);
}
