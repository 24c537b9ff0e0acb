/*
 * Arms, launches and steers a second jump in mid-air. The per-frame update times the jump or wall
 * run in progress and sets canDoubleJump, which the entry check reads on a press. Entry replaces
 * the body's velocity once, then each physics step rewrites only the horizontal part. Leaving the
 * move clears the arming, and a rewind rebuilds it from the recorded move.
 */
#include "game/character/abilities/DoubleJumpAbility.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "engine/render/ParticleSystem.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/FallAbility.h"
#include "game/character/abilities/JumpAbility.h"
#include "game/character/climbing/WallRun.h"
#include "game/character/input/InputManager.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::DoubleJumpAbility);

namespace math = engine::math;

namespace {
// A null ability gives false, since dynamic_cast on null yields null, so callers may pass
// ActiveAbility() unchecked.
bool IsJump(const ThirdPersonAbility* a) { return dynamic_cast<const JumpAbility*>(a) != nullptr; }
// The wall run arms the double jump too.
bool IsWallRun(const ThirdPersonAbility* a) { return dynamic_cast<const ClimbingSystem::WallRun*>(a) != nullptr; }
}  // namespace

DoubleJumpAbility::DoubleJumpAbility() {
  m_EnterState = "Air.DoubleJump";
  m_TransitionDuration = 0.1f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = false;
  m_UseInputStateToEnter = InputEnterType::ButtonDown;
  InputButton = InputReference::Jump;
}

void DoubleJumpAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("verticalJumpForce", verticalJumpForce);
  f("horizontalJumpForce", horizontalJumpForce);
  f("waitTimeToEnter", waitTimeToEnter);
  f("effects", effects);
  if (f.reading()) {
    f.Require(waitTimeToEnter >= 0, "waitTimeToEnter", "must not be negative");
    // StartEffects reads indices 0 and 1, so a list of one is refused here and ignored there.
    f.Require(effects.empty() || effects.size() >= 2, "effects", "needs two effects (or none)");
  }
  f.Method("StopEmissions", [this](const engine::MethodArg&) { StopEmissions(); });
}

void DoubleJumpAbility::OnFrame() {
  ThirdPersonAbility::OnFrame();
  if (!m_System) return;
  const ThirdPersonAbility* active = m_System->ActiveAbility();
  // The clock stops once armed. With a wait of 1 s, a jump cut off at 0.7 s earns nothing toward
  // the next, because the reset below returns it to 0.
  if ((IsJump(active) || IsWallRun(active)) && !canDoubleJump) {
    elapsedTime += engine::Time::deltaTime();
    if (elapsedTime > waitTimeToEnter) canDoubleJump = true;
  }
  // A wall run keeps what it armed, while it runs and in the fall after it.
  if (!(IsJump(active) || IsWallRun(active) || IsWallRun(m_System->LastAbility.get()))) {
    canDoubleJump = false;
    elapsedTime = 0.0f;
  }
}

bool DoubleJumpAbility::TryEnterAbility() {
  // Armed by a wall run, the second jump is there during it and in the fall that follows it.
  const ThirdPersonAbility* active = m_System->ActiveAbility();
  // OnFrame keeps the arming for as long as LastAbility is a wall run, whatever is active; this
  // narrows its use to the run itself or a fall.
  const bool afterWallRun =
      IsWallRun(active) || (dynamic_cast<const FallAbility*>(active) && IsWallRun(m_System->LastAbility.get()));
  if (!(IsJump(active) || afterWallRun) || !canDoubleJump) return false;
  // A missing key counts as locked, as does any value but 1.
  if (!engine::Preferences::HasKey(Globals::DOUBLE_JUMP_ENABLED) ||
      engine::Preferences::GetInt(Globals::DOUBLE_JUMP_ENABLED) != 1)
    return false;
  // The effects start on acceptance, so this stays after every check that can refuse.
  StartEffects();
  return true;
}

float DoubleJumpAbility::MoveAmount() const {
  if (!m_InputManager) return 0.0f;
  return std::min(1.0f, glm::length(m_InputManager->RelativeInput()));
}

void DoubleJumpAbility::StartEffects() {
  if (effects.size() < 2) return;
  if (engine::ParticleSystem* ahead = effects[0].get()) {
    // The distance follows the stick: 4 m at full tilt, 2 m at half, and at the character's own
    // position with none.
    ahead->transform().SetPosition(transform().position() + transform().forward() * (4.0f * MoveAmount()));
    ahead->Play();
  }
  if (engine::ParticleSystem* second = effects[1].get()) second->Play();
}

void DoubleJumpAbility::StopEmissions() {
  for (auto& e : effects)
    if (engine::ParticleSystem* p = e.get()) p->Stop();
}

void DoubleJumpAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  m_UseRootMotion = false;
  // Normalized, so a light tilt launches as fast as a full one; the stick's amount only counts
  // from the first FixedUpdateAbility that sets the velocity.
  const glm::vec3 d = math::Normalized(m_InputManager ? m_InputManager->IntendedRelativeInput() : glm::vec3(0.0f));
  if (m_System->m_Rigidbody)
    m_System->m_Rigidbody->SetVelocity(d * horizontalJumpForce + math::kUp * verticalJumpForce);
}

void DoubleJumpAbility::FixedUpdateAbility() {
  engine::Rigidbody* body = m_System->m_Rigidbody;
  if (!body) return;
  glm::vec3 v = transform().forward() * (horizontalJumpForce * MoveAmount());
  // The vertical speed is carried over so that gravity keeps shaping the arc; without this the
  // jump would hang level.
  v.y = body->velocity().y;
  if (FreeOnMove(v)) body->SetVelocity(v);
}

bool DoubleJumpAbility::TryExitAbility() { return m_System->IsGrounded; }

void DoubleJumpAbility::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  // Needed besides the reset in OnFrame, which is skipped while LastAbility is a wall run:
  // otherwise one run could give several jumps.
  canDoubleJump = false;
  elapsedTime = 0.0f;
}

void DoubleJumpAbility::AfterRewind(const RewoundMove& move) {
  if (Active) return;
  const bool jumping = IsJump(move.ability) || IsWallRun(move.ability);
  // Restores the clock too: rewound to 0.6 s into a jump with a 1 s wait, it arms after just over
  // 0.4 s more.
  elapsedTime = jumping ? move.timeInMove : 0.0f;
  canDoubleJump = jumping && elapsedTime > waitTimeToEnter;
  // Falling after a wall run, the run had armed it.
  if (dynamic_cast<const FallAbility*>(move.ability) && IsWallRun(move.lastAbility)) canDoubleJump = true;
}

}  // namespace Varnhal::ThirdPersonSystem
