// A volume that keeps hurting: while the character ("Player") stays inside, it costs
// m_TimeDeductionUnits clock seconds at once on entering and again every m_Interval seconds.
// One beat runs at a time: entering again starts it afresh, leaving stops it. No hurt is dealt
// while a rewind plays back (the clock is being given back its time then).
//
// The beat is kept on the physics clock, the clock of the entries and leaves themselves, with the
// character's stays (CharacterStays): when a rewind ends it goes on as it was at the moment the
// rewind reached, hurting on the same beat if the character was inside, not at all if it was not.
#pragma once

#include "engine/core/Component.h"
#include "game/timecontrol/CharacterStays.h"

class ContDamageImpact : public engine::Component {
 public:
  float m_Interval = 1.0f;  // seconds between hits
  int m_TimeDeductionUnits = 1;

  bool hitting() const { return stays_.inside(); }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnPhysicsStep() override;
  void OnDisable() override { stays_.Clear(); }

 private:
  void Hurt();
  void OnRewindEnded(CharacterStays::Then then);

  CharacterStays stays_;
  double nextHit_ = 0;  // the physics clock of the next hurt while inside
};
