#include "game/character/abilities/SlideAbility.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::SlideAbility);

namespace math = engine::math;

namespace {
// Below this horizontal speed (m/s) the velocity gives no heading to face.
constexpr float kFacingSpeed = 0.05f;
}  // namespace

SlideAbility::SlideAbility() { m_UseRootMotion = false; }

void SlideAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_SlideAngle", m_SlideAngle);
  f("m_GroundCheckDistance", m_GroundCheckDistance);
  f("m_CapsuleHeight", m_CapsuleHeight);
  f("m_SlideVelocityClamp", m_SlideVelocityClamp);
  f("m_SteerWeight", m_SteerWeight);
  f("m_SlideDirt", m_SlideDirt);
  if (f.reading()) {
    f.Require(m_SlideAngle >= 0 && m_SlideAngle < 90, "m_SlideAngle", "must be at least 0 and below 90 degrees");
    f.Require(m_GroundCheckDistance > 0, "m_GroundCheckDistance", "must be above 0");
    f.Require(m_CapsuleHeight > 0, "m_CapsuleHeight", "must be above 0");
    f.Require(m_SlideVelocityClamp >= 0, "m_SlideVelocityClamp", "must not be negative");
  }
}

bool SlideAbility::TryEnterAbility() {
  const int layer = engine::Project::LayerByName("Slide");
  m_SlideLayerMask = layer >= 0 ? (1 << layer) : 0;
  if (m_SlideLayerMask == 0) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(transform().position() + math::kUp, 0.2f, math::kDown, hit, m_GroundCheckDistance,
                                   m_SlideLayerMask, engine::QueryTriggers::Ignore))
    return false;
  engine::Log::Info("SlideDebug");
  return m_System->GroundNormal.y < std::cos(m_SlideAngle * math::kDeg2Rad);
}

void SlideAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  m_System->ChangeCapsuleSize(m_CapsuleHeight);
  ClampAndFace();
  // The step the slide starts in counts too.
  FixedUpdateAbility();
  if (engine::ParticleSystem* dirt = m_SlideDirt.get()) dirt->Play();
}

void SlideAbility::FixedUpdateAbility() {
  engine::Rigidbody* body = m_System->m_Rigidbody;
  const glm::vec3 n = m_System->GroundNormal;
  if (!body || !m_System->IsGrounded || n.y <= 0.05f) return;
  // Standing on ground the character system allows no fall faster than the gap under the feet:
  // the slide's way down the slope is the velocity along it, whose height follows from the
  // horizontal speed the slope has given the body so far.
  glm::vec3 v = body->velocity();
  v.y = -(n.x * v.x + n.z * v.z) / n.y;
  // The limit holds after the step too: the step adds gravity along the slope, so the speed it
  // leaves is what the body gets now plus that.
  const glm::vec3 g = engine::Physics::gravity();
  const glm::vec3 along = (g - glm::dot(g, n) * n) * engine::Time::fixedDeltaTime();
  const glm::vec3 next = math::ClampMagnitude(v + along, m_SlideVelocityClamp);
  body->SetVelocity(next - along);
}

void SlideAbility::UpdateAbility() {
  ClampAndFace();
  const glm::vec3 move = m_InputManager ? m_InputManager->RelativeInput() : glm::vec3(0.0f);
  // A stick let go steers nothing (and a direction of nothing is not normalised).
  if (glm::length(move) > math::kEpsilon)
    transform().SetPosition(transform().position() + glm::normalize(move) * m_SteerWeight);
}

void SlideAbility::ClampAndFace() {
  engine::Rigidbody* body = m_System->m_Rigidbody;
  if (!body) return;
  const glm::vec3 v = math::ClampMagnitude(body->velocity(), m_SlideVelocityClamp);
  body->SetVelocity(v);
  const glm::vec3 heading(v.x, 0.0f, v.z);
  if (glm::length(heading) > kFacingSpeed) transform().SetRotation(GetRotationFromDirection(heading));
}

bool SlideAbility::TryExitAbility() { return m_System->GroundNormal.y > std::cos(m_SlideAngle * math::kDeg2Rad); }

void SlideAbility::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  if (engine::ParticleSystem* dirt = m_SlideDirt.get()) dirt->Stop();
}

bool SlideAbility::ResumeAfterRewind(const RewoundMove& move) {
  ThirdPersonAbility::ResumeAfterRewind(move);
  if (engine::ParticleSystem* dirt = m_SlideDirt.get()) dirt->Play();
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem
