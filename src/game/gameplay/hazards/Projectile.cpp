#include "game/gameplay/hazards/Projectile.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(Projectile);

void Projectile::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_MaxDistance", m_MaxDistance);
  f("m_Speed", m_Speed);
}

void Projectile::OnEnable() { m_InitialPos = transform().position(); }

void Projectile::OnFrame() {
  if (Globals::s_Rewinding) return;
  transform().SetPosition(transform().position() + m_Direction * m_Speed * engine::Time::deltaTime());
  const glm::vec3 d = transform().position() - m_InitialPos;
  if (glm::dot(d, d) > m_MaxDistance * m_MaxDistance) object().SetActive(false);
}

void Projectile::OnCollisionEnter(const engine::Collision& collision) {
  if (Globals::s_Rewinding || !collision.object || !collision.object->CompareTag("Player")) return;
  object().SetActive(false);
}

int Projectile::GetState() {
  const int state = object().activeSelf() ? 1 : 0;
  engine::Log::Info("Pushing State : " + std::to_string(state));
  return state;
}

void Projectile::RestoreState(int state) {
  engine::Log::Info("ArrowState : " + std::to_string(state));
  const bool on = state == 1;
  if (object().activeSelf() != on) object().SetActive(on);
}
