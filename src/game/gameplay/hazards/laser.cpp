#include "game/gameplay/hazards/laser.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(laser);

void laser::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_MaxDistance", m_MaxDistance);
  f("m_MaxSpeed", m_MaxSpeed);
  f("m_Scaler", m_Scaler);
}

void laser::OnEnable() { m_InitialPos = transform().position(); }

void laser::OnFrame() {
  if (Globals::s_Rewinding) return;
  const float dt = engine::Time::deltaTime();
  m_Accel += std::min(dt * m_Scaler, 1.0f);
  m_InitialSpeed = m_MaxSpeed * std::clamp(m_Accel, 0.0f, 1.0f);
  transform().SetPosition(transform().position() + m_Direction * m_InitialSpeed * dt);
  const glm::vec3 d = transform().position() - m_InitialPos;
  if (glm::dot(d, d) > m_MaxDistance * m_MaxDistance) object().SetActive(false);
}

void laser::OnCollisionEnter(const engine::Collision& collision) {
  if (Globals::s_Rewinding || !collision.object || !collision.object->CompareTag("Player")) return;
  object().SetActive(false);
}

int laser::GetState() {
  const int state = object().activeSelf() ? 1 : 0;
  engine::Log::Info("Pushing State : " + std::to_string(state));
  return state;
}

void laser::RestoreState(int state) {
  engine::Log::Info("ArrowState : " + std::to_string(state));
  const bool on = state == 1;
  if (object().activeSelf() != on) object().SetActive(on);
}
