// The give of the legs on landing: the higher the fall, the deeper the body sinks into bent knees
// before it straightens again, the feet held where the animation puts them. A light landing (a
// hop, a step off a kerb: under m_MediumHeight of fall) gives m_LightDip; a medium one from
// m_MediumDip up to m_MaxDip as the fall nears the hard landing's height (the fall ability's
// m_HeightToHardLand), whose own clip then takes over. Only the figure moves: the body, and so
// where the character goes, is the same with or without it. The fall is measured from the highest
// point since the feet last left the ground.
#pragma once

#include "game/character/Modifier.h"

namespace engine {
class Animator;
}

namespace Varnhal::ThirdPersonSystem {

class LandingGive : public Modifier {
 public:
  float m_MediumHeight = 1.2f;  // metres of fall
  float m_LightDip = 0.05f;     // metres the hips sink
  float m_MediumDip = 0.09f;
  float m_MaxDip = 0.16f;
  float m_SinkTime = 0.07f;  // seconds down
  float m_RiseTime = 0.3f;   // seconds back up

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void FixedUpdateModifier() override;
  void OnAnimatorIK(int layer) override;

  // How deep the landing under way sinks (metres; 0 when none is), and how far into it it is.
  float dip() const { return m_Dip; }
  float sinkNow() const;
  // The dip a landing from `height` metres of fall gives.
  float DipFor(float height) const;

 private:
  engine::Animator* m_Animator = nullptr;
  bool m_WasGrounded = true;
  float m_Highest = 0;
  float m_Dip = 0, m_Time = 0;
};

}  // namespace Varnhal::ThirdPersonSystem
