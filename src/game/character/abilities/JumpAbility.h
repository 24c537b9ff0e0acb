// The jump from the ground, on a press of the jump button. A running jump (with stick input) is
// a physics launch: straight up at the speed that reaches m_MaxJumpHeight under the world's
// gravity, and along the stick at m_MaxHorSpeed, turned to face it; every step keeps it moving
// forward unless a wall is in the way, and it ends on landing (or when its animation ends
// first). A jump from standing is the animation's alone: root motion, vertical included, until
// the animation ends. A running jump leads with the foot the run cycle has ahead ("LeftFoot"
// above 0.6 mirrors it).
//
// A press goes by what the player meant a moment around it: the stick let go just before the
// press still makes a running jump the way it pointed; a press just after running off an edge
// (m_CoyoteTime) still jumps from it; and a press just before landing (m_JumpBuffer) jumps on
// landing, unless another move has been made on that press meanwhile (InputManager).
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "game/character/ThirdPersonAbility.h"

namespace Varnhal::ThirdPersonSystem {

class JumpAbility : public ThirdPersonAbility {
 public:
  float m_MaxJumpHeight = 1.6f;  // metres
  float m_MaxHorSpeed = 7.0f;    // m/s
  std::string m_StationaryJumpState = "Air.JumpInPlace";
  bool m_MirrorJump = false;  // the last jump led with the left foot
  float m_CoyoteTime = 0.1f;  // seconds after leaving the ground that a press still jumps from it
  float m_JumpBuffer = 0.1f;  // seconds before landing that a press still jumps on landing

  // A freshly added ability: enter state "Air.Jump", 0.1 s cross-fade, ends with its animation,
  // no root motion, entered on a press of Jump.
  JumpAbility();

  // The launch speed that reaches m_MaxJumpHeight: sqrt(-2 g m_MaxJumpHeight).
  float VerticalSpeed() const;

  bool TryEnterAbility() override;
  bool ForceEnterAbility() override;
  std::string GetEnterState() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;
  // Standing or running (phase bit 0 a standing jump, bit 1 mirrored) and the launch's own rise
  // (memo 0, centimetres per second).
  void RecordMove(MoveRecord& record) const override;
  bool ResumeAfterRewind(const RewoundMove& move) override;

  void Describe(engine::Fields& f) override;

 private:
  // No stick input and not coming out of a slide: the animation carries the jump.
  bool IsStandingJump() const;
  // On the ground (not in a hard landing), or a moment after running off it.
  bool CanLeaveGround() const;
  void DoJump(float verticalSpeed);
  void AddVelocityToJump();

  // The vertical speed the launch has under gravity alone by now (m/s).
  float m_LaunchVerticalSpeed = 0.0f;
};

}  // namespace Varnhal::ThirdPersonSystem
