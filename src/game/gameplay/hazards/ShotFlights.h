// The flights of one pooled shot (a Projectile or a laser bolt), as its shooters set them up: where
// each began and how it flies. A shot records the number of its flight beside its state, so that a
// rewind ending while it flies sends it on along that flight, even once the pool has fired it again
// since. Flights no sample of the rewind timeline can reach any more are forgotten.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class TimeRewindable;

class ShotFlights {
 public:
  struct Flight {
    uint32_t id = 0;
    double firedAt = 0.0;  // the physics clock, as the rewind timeline stamps its samples
    glm::vec3 from{0.0f};  // where the range is measured from
    glm::vec3 direction{0.0f};
    float speed = 0.0f;   // the speed, or for a bolt its top speed
    float scaler = 0.0f;  // a bolt's ramp per second
  };

  // A new flight of `shot` (its id is returned); flights that `shot`'s recorded samples no longer
  // reach are dropped.
  uint32_t Begin(Flight flight, const TimeRewindable& shot);
  // The flight of that id, or null if it is not (or no longer) known.
  const Flight* Find(uint32_t id) const;
  // The flight under way (0 before the first).
  uint32_t current() const { return flights_.empty() ? 0 : flights_.back().id; }

 private:
  std::vector<Flight> flights_;
  uint32_t last_ = 0;
};
