// Contact damage of a hazard: a collision with the character ("Player") costs it
// m_TimeDeductionUnits seconds of the level clock ("EVENT_DAMAGE_IMPACT"), then the hazard
// relaxes for m_DamageRelaxTime before it can hit again. Nothing hits during a rewind.
#pragma once

#include "engine/core/Component.h"

class DamageImpact : public engine::Component {
 public:
  float m_DamageRelaxTime = 1.0f;  // seconds of game time
  bool m_Relaxing = false;

  int timeDeductionUnits() const { return m_TimeDeductionUnits; }

  void Describe(engine::Fields& f) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDisable() override;

 protected:
  int m_TimeDeductionUnits = 1;  // clock seconds per hit

 private:
  engine::Sequence Hit();
};
