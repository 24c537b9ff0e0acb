/*
 * Switches the aiming stance on and off from two conditions, zoom and ground contact, and splits
 * its work over two callbacks. The fixed step drives movement, turning and the capsule's material
 * while the stance is active. The IK pass eases the head's look-at weight and reads Active itself.
 */
#include "game/character/abilities/Strafe.h"

#include <glm/glm.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "game/character/AnimatorManager.h"
#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::Strafe);

namespace math = engine::math;

namespace {
// How far ahead of the camera the head looks (metres), and the share of the remaining way the
// look-at weight moves per IK pass.
constexpr float kLookDistance = 50.0f;
constexpr float kWeightEase = 0.15f;
}  // namespace

Strafe::Strafe() {
  m_EnterState = "Strafe";
  m_TransitionDuration = 0.2f;
  m_FinishOnAnimationEnd = false;
  m_UseRootMotion = true;
  m_AllowCameraZoom = true;
}

void Strafe::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_IdlePhysicMaterial", m_IdlePhysicMaterial);
  f("m_Camera", m_Camera);
  f("LookForward", LookForward);
}

void Strafe::Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) {
  ThirdPersonAbility::Initialize(system, animatorManager, inputManager);
  // With no main camera, m_Camera keeps what it held before, such as a reference read through
  // Describe.
  if (engine::Camera* main = engine::Camera::main()) m_Camera = &main->transform();
}

bool Strafe::TryEnterAbility() { return m_System->IsZooming() && m_System->IsGrounded; }

bool Strafe::TryExitAbility() { return !m_System->IsZooming() || !m_System->IsGrounded; }

void Strafe::FixedUpdateAbility() {
  m_System->CalculateMoveVars();
  m_System->UpdateMovementAnimator(0.1f);
  m_System->RotateByCamera();
  if (engine::CapsuleCollider* capsule = m_System->m_Capsule) {
    const bool idle = math::Approximately(glm::length(m_System->FreeMoveDirection()), 0.0f);
    const engine::PhysicsMaterial& wanted = idle ? m_IdlePhysicMaterial : m_AbilityPhysicMaterial;
    // A material marked none leaves the capsule as it is, so without an idle material the moving
    // one stays on at rest.
    if (!wanted.none && !(capsule->material() == wanted)) capsule->SetMaterial(wanted);
  }
}

void Strafe::OnAnimatorIK(int layer) {
  if (layer != AnimatorManager::BaseLayerIndex || !m_System || !m_System->m_Animator) return;
  const float target = Active && LookForward ? 1.0f : 0.0f;
  // Covers 15% of the remaining way per pass: from 0 toward 1 it goes 0.15, 0.2775, 0.386. It runs
  // before the camera test, so the weight keeps easing even without a camera.
  weight = math::LerpUnclamped(weight, target, kWeightEase);
  engine::Transform* camera = m_Camera.get();
  if (!camera) return;
  engine::Animator* animator = m_System->m_Animator;
  animator->SetLookAtPosition(camera->position() + camera->forward() * kLookDistance);
  animator->SetLookAtWeight(weight, 0.5f, 1.0f, 1.0f);
}

}  // namespace Varnhal::ThirdPersonSystem
