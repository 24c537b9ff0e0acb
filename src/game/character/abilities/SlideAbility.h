// Sliding down steep slide ground: on ground of the physics layer "Slide" steeper than
// m_SlideAngle the character drops to a low capsule and slides, feet first along its velocity,
// no faster than m_SlideVelocityClamp, steered a little by the stick, with dust at its feet. It
// ends once the ground under it is flatter than m_SlideAngle (or it is in the air). A jump out of
// a slide is a running jump even without stick input.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "game/character/ThirdPersonAbility.h"

namespace engine {
class ParticleSystem;
}

namespace Varnhal::ThirdPersonSystem {

class SlideAbility : public ThirdPersonAbility {
 public:
  float m_SlideAngle = 30.0f;          // degrees: steeper slide ground makes the character slide
  float m_GroundCheckDistance = 1.0f;  // metres of the slide-ground probe
  float m_CapsuleHeight = 0.5f;        // metres, while sliding
  float m_SlideVelocityClamp = 3.0f;   // m/s
  float m_SteerWeight = 0.01f;         // metres the stick moves the character sideways per frame
  engine::Ref<engine::ParticleSystem> m_SlideDirt;
  int32_t m_SlideLayerMask = 0;  // the layer "Slide", looked up at every entry test

  SlideAbility();

  bool TryEnterAbility() override;
  void OnEnterAbility() override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  void FixedUpdateAbility() override;
  void UpdateAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;

  void Describe(engine::Fields& f) override;

 private:
  // The speed limit, and the character turned to the velocity (kept as it is when there is
  // hardly any: a direction of nothing has no yaw).
  void ClampAndFace();
};

}  // namespace Varnhal::ThirdPersonSystem
