#include "game/gameplay/hazards/ShotFlights.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeRewindable.h"

uint32_t ShotFlights::Begin(Flight flight, const TimeRewindable& shot) {
  flight.id = ++last_;
  flight.firedAt = engine::Time::fixedTime();
  // A flight is recorded from its start until the next one starts: once the next started before
  // the oldest sample, no sample holds it.
  const TimeRewindController* controller = shot.mController.get();
  const bool recorded = controller && !controller->timeline().empty();
  const double oldest = recorded ? controller->timeline().oldestTime() : flight.firedAt;
  size_t keep = 0;
  while (keep + 1 < flights_.size() && flights_[keep + 1].firedAt < oldest) ++keep;
  if (!recorded) keep = flights_.size();
  flights_.erase(flights_.begin(), flights_.begin() + static_cast<long>(keep));
  flights_.push_back(flight);
  return flight.id;
}

const ShotFlights::Flight* ShotFlights::Find(uint32_t id) const {
  auto it = std::find_if(flights_.begin(), flights_.end(), [id](const Flight& f) { return f.id == id; });
  return it == flights_.end() ? nullptr : &*it;
}
