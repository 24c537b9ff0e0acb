// A volume that keeps hurting: while the character ("Player") stays inside, it costs
// m_TimeDeductionUnits clock seconds at once on entering and again every m_Interval seconds.
// One beat runs at a time: entering again starts it afresh, leaving stops it. No hurt is dealt
// while a rewind plays back (the clock is being given back its time then).
//
// The beat is kept on the physics clock, the clock of the entries and leaves themselves, and it
// keeps when the character came in and went out: when a rewind ends it goes on as it was at the
// moment the rewind reached, hurting on the same beat if the character was inside, not at all if
// it was not. What the character does in the volume while the rewind plays is the past played
// back, not a new entry.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/Component.h"

class ContDamageImpact : public engine::Component {
 public:
  float m_Interval = 1.0f;  // seconds between hits
  int m_TimeDeductionUnits = 1;

  bool hitting() const { return inside_; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnPhysicsStep() override;

 private:
  // One stay of the character inside, on the physics clock.
  struct Stay {
    double in = 0;
    double out = std::numeric_limits<double>::infinity();
  };

  void Hurt();
  void OnRewindEnded();

  bool inside_ = false;
  double nextHit_ = 0;  // the physics clock of the next hurt while inside

  std::vector<Stay> stays_;  // the last few, oldest first
  // Resumed inside after a rewind: the entry the physics reports for the restored pose is that
  // same stay, not a new one.
  bool resumedInside_ = false;
};
