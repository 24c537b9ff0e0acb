#include "game/character/abilities/FallAbility.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::FallAbility);

FallAbility::FallAbility() {
  m_EnterState = "Air.Falling";
  m_TransitionDuration = 0.3f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = false;
}

void FallAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_HeightToHardLand", m_HeightToHardLand);
  f("m_HardLandState", m_HardLandState);
  f("m_HeightToDie", m_HeightToDie);
  f("m_WaterLevel", m_WaterLevel);
  if (f.reading()) {
    f.Require(m_HeightToHardLand >= 0, "m_HeightToHardLand", "must not be negative");
    f.Require(m_HeightToDie >= 0, "m_HeightToDie", "must not be negative");
  }
}

bool FallAbility::TryEnterAbility() {
  return !m_System->IsGrounded && m_System->m_Rigidbody && m_System->m_Rigidbody->velocity().y < 0.0f;
}

void FallAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  // From where the character last stood: walking off an edge it rolls a few centimetres down
  // over it before the ground is lost.
  initialHeight = std::max(transform().position().y, m_System->m_LastStandingHeight);
}

bool FallAbility::TryExitAbility() {
  const float height = transform().position().y;
  const float drop = initialHeight - height;
  if (m_System->IsGrounded) {
    // To the ground found: the check finds it a little before the feet touch it.
    const float landed = initialHeight - std::min(height, m_System->GroundHitInfo.point.y);
    if (landed < m_HeightToHardLand) return true;
    // A hard landing: the ability ends when its animation does (already playing on later steps).
    SetState(m_HardLandState, 0.05f);
    m_UseRootMotion = true;
    m_FinishOnAnimationEnd = true;
    return false;
  }
  if (drop >= m_HeightToDie || height <= m_WaterLevel)
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DEATH_IMPACT, nullptr, EventParam(glm::vec3(0.0f)));
  return false;
}

void FallAbility::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  m_UseRootMotion = false;
}

void FallAbility::RecordMove(MoveRecord& record) const {
  const float above = (initialHeight - transform().position().y) * 100.0f;
  record.memo[0] = static_cast<int16_t>(std::lround(std::clamp(above, -32767.0f, 32767.0f)));
  record.phase = m_UseRootMotion ? 1 : 0;
}

bool FallAbility::ResumeAfterRewind(const RewoundMove& move) {
  ThirdPersonAbility::ResumeAfterRewind(move);
  initialHeight = transform().position().y + move.record.memo[0] / 100.0f;
  m_UseRootMotion = (move.record.phase & 1) != 0;
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem
