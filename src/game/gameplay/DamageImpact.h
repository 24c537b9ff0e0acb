// Contact damage of a hazard: a collision with the character ("Player") costs it
// m_TimeDeductionUnits seconds of the level clock ("EVENT_DAMAGE_IMPACT"), then the hazard
// relaxes for m_DamageRelaxTime before it can hit again. Nothing hits during a rewind.
//
// Hits and relaxing are timed on the physics clock, the clock of the contacts themselves, and it
// keeps the times of its last hits and the character's contacts (CharacterStays): when a rewind
// ends it relaxes only if it was relaxing at the moment the rewind reached, and for what was left
// of it, so a hit the rewind undid does not keep it from hitting again; and a contact under way at
// that moment hits as it did then.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/timecontrol/CharacterStays.h"

class DamageImpact : public engine::Component {
 public:
  float m_DamageRelaxTime = 1.0f;  // seconds of game time
  bool m_Relaxing = false;

  int timeDeductionUnits() const { return m_TimeDeductionUnits; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnDisable() override;
  void OnPhysicsStep() override;

 protected:
  int m_TimeDeductionUnits = 1;  // clock seconds per hit

 private:
  void Hit();
  void OnRewindEnded(double reached, double releasedAt);

  CharacterStays contacts_;
  double relaxedAt_ = 0;      // the physics clock at which relaxing ends
  std::vector<double> hits_;  // the physics clock of the last hits, oldest first
};
