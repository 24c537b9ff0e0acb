// One kind of climb jump as level design tunes it: its air animation, the lowest and highest apex
// a predicted arc may rise to above its launch point, its horizontal speed, and the length of the
// air animation (so that the animation can be stretched over the flight).
#pragma once

#include <string>
#include <utility>

#include "engine/core/Fields.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

struct JumpParameters {
  std::string m_AnimationState;
  float m_MinJumpHeight = 0.0f;  // metres above the launch point
  float m_MaxJumpHeight = 0.0f;  // metres; also the highest a prediction reaches
  float HorizontalSpeed = 0.0f;  // m/s
  float clipDuration = -1.0f;    // seconds; -1 when unknown (the animation then plays at its own speed)

  JumpParameters() = default;
  JumpParameters(std::string state, float minJump, float maxJump, float speed)
      : m_AnimationState(std::move(state)),
        m_MinJumpHeight(minJump),
        m_MaxJumpHeight(maxJump),
        HorizontalSpeed(speed) {}

  // The launch speed that rises m_MaxJumpHeight under the world's gravity; 0 when gravity does
  // not pull down.
  float VerticalSpeed() const;

  void Describe(engine::Fields& f);
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
