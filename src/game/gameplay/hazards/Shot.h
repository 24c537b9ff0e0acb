// What a pooled shot of either shooter is, whatever drives its speed (the Projectile's constant
// one, the laser bolt's ramp): from where it is switched on it flies along m_Direction and goes out
// when it has flown more than m_MaxDistance or hits the character. Its rewind state is whether it
// is out (1) or not (0), and its detail the flight it is on (ShotFlights): a rewind that ends while
// it flies sends it on along that flight, its range measured from where it began.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "game/gameplay/hazards/ShotFlights.h"
#include "game/timecontrol/CharacterStays.h"
#include "game/timecontrol/TimeRewindable.h"

class Shot : public TimeRewindable {
 public:
  float m_MaxDistance = 10.0f;
  glm::vec3 m_InitialPos{0.0f};
  glm::vec3 m_Direction;

  int GetState() override;
  void RestoreState(int state) override;
  bool RecordsDetail() const override { return true; }
  // Word 0 is the flight; a kind of shot may keep more of its own in the words after it.
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnFrame() override;
  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnDisable() override { contacts_.Clear(); }

 protected:
  explicit Shot(glm::vec3 direction) : m_Direction(direction) {}

  // How this kind flies: the speed (and ramp) of a new flight, with `flight`'s start and direction
  // already filled in.
  virtual void SetUpFlight(ShotFlights::Flight& flight) const = 0;
  // Moves it on by one frame of `dt` seconds.
  virtual void Fly(float dt) = 0;
  // Takes up `flight` at the moment a rewind ended on (its start and direction are taken up
  // already) and returns the velocity it had at the earlier sample; `sameFlight` is false when it
  // was fired again before the later one.
  virtual glm::vec3 ResumeFlight(const ShotFlights::Flight& flight, const RewindMoment& moment, bool sameFlight) = 0;

 private:
  ShotFlights flights_;
  CharacterStays contacts_;  // the character it touches
  int64_t firedFrame_ = -1;  // the frame its shooter switched it on
};
