/*
 * Turns the character to the stick once, on entry, and then drives it straight ahead at a fixed
 * speed. TryEnterAbility guarantees the ground, the input manager and a deflected stick that
 * OnEnterAbility builds on. Each physics step rewrites the horizontal velocity and keeps the
 * vertical one.
 */
#include "game/character/abilities/RollAbility.h"

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::RollAbility);

namespace math = engine::math;

RollAbility::RollAbility() {
  m_EnterState = "Roll";
  m_TransitionDuration = 0.1f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = false;
  m_UseInputStateToEnter = InputEnterType::ButtonDown;
  InputButton = InputReference::Roll;
}

void RollAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("speedOnRolling", speedOnRolling);
  f("m_CapsuleHeight", m_CapsuleHeight);
  if (f.reading()) {
    f.Require(speedOnRolling >= 0, "speedOnRolling", "must not be negative");
    f.Require(m_CapsuleHeight > 0, "m_CapsuleHeight", "must be above 0");
  }
}

bool RollAbility::TryEnterAbility() {
  return m_System->IsGrounded && m_InputManager && glm::length(m_InputManager->RelativeInput()) > 0.0f;
}

void RollAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  m_System->ChangeCapsuleSize(m_CapsuleHeight);
  // Used without a null check because TryEnterAbility refuses entry when there is no input
  // manager.
  glm::vec3 move = m_InputManager->RelativeInput();
  move.y = 0.0f;
  // With next to nothing left once the height is removed, there is no heading to turn to and the
  // character keeps its facing.
  if (!math::Approximately(glm::length(move), 0.0f)) transform().SetRotation(GetRotationFromDirection(move));
}

void RollAbility::FixedUpdateAbility() {
  engine::Rigidbody* body = m_System->m_Rigidbody;
  // With root motion on, the animation moves the body and no speed is set here.
  if (m_UseRootMotion || !body) return;
  const float vertical = body->velocity().y;
  // The stick no longer matters: half or full deflection both roll at speedOnRolling.
  glm::vec3 v = transform().forward() * speedOnRolling;
  v.y = vertical;
  // With a wall in the way the roll stops driving (the speed it had would carry it into the
  // wall): only the vertical velocity stays.
  body->SetVelocity(FreeOnMove(v) ? v : glm::vec3(0.0f, vertical, 0.0f));
}

bool RollAbility::TryExitAbility() { return !m_System->IsGrounded; }

}  // namespace Varnhal::ThirdPersonSystem
