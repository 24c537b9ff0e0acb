// A volume that keeps hurting: while the character ("Player") stays inside, it costs
// m_TimeDeductionUnits clock seconds at once on entering and again every m_Interval seconds.
// One hit sequence runs at a time: entering again replaces it, leaving stops it. No hurt is
// dealt while a rewind plays back (the clock is being given back its time then).
#pragma once

#include "engine/core/Component.h"

class ContDamageImpact : public engine::Component {
 public:
  float m_Interval = 1.0f;  // seconds of game time between hits
  int m_TimeDeductionUnits = 1;
  engine::SequenceId m_DamageCR = 0;

  bool hitting() const { return m_DamageCR != 0 && IsSequenceRunning(m_DamageCR); }

  void Describe(engine::Fields& f) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::Sequence Damaging();
};
