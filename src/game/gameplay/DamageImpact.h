// Contact damage of a hazard: a collision with the character ("Player") costs it
// m_TimeDeductionUnits seconds of the level clock ("EVENT_DAMAGE_IMPACT"), then the hazard
// relaxes for m_DamageRelaxTime before it can hit again. Nothing hits during a rewind.
//
// Hits and relaxing are timed on the physics clock, the clock of the contacts themselves, and it
// keeps the times of its last hits: when a rewind ends it relaxes only if it was relaxing at the
// moment the rewind reached, and for what was left of it, so a hit the rewind undid does not keep
// it from hitting again.
#pragma once

#include <vector>

#include "engine/core/Component.h"

class DamageImpact : public engine::Component {
 public:
  float m_DamageRelaxTime = 1.0f;  // seconds of game time
  bool m_Relaxing = false;

  int timeDeductionUnits() const { return m_TimeDeductionUnits; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDisable() override;
  void OnPhysicsStep() override;

 protected:
  int m_TimeDeductionUnits = 1;  // clock seconds per hit

 private:
  void OnRewindEnded();

  double relaxedAt_ = 0;      // the physics clock at which relaxing ends
  std::vector<double> hits_;  // the physics clock of the last hits, oldest first
};
