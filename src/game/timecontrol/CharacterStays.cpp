#include "game/timecontrol/CharacterStays.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"

namespace {
constexpr size_t kStaysKept = 8;
constexpr double kUnderWay = std::numeric_limits<double>::infinity();
}  // namespace

bool CharacterStays::inside() const { return !stays_.empty() && std::isinf(stays_.back().out); }

double CharacterStays::enteredAt() const { return inside() ? stays_.back().in : 0.0; }

bool CharacterStays::Enter(const engine::SceneObject& other) {
  if (!other.CompareTag("Player")) return false;
  ++touching_;
  if (Globals::s_Rewinding) return false;
  if (resumed_ && inside()) {
    resumed_ = false;
    return false;
  }
  const double now = engine::Time::fixedTime();
  if (inside()) stays_.back().out = now;
  stays_.push_back({now, kUnderWay});
  if (stays_.size() > kStaysKept) stays_.erase(stays_.begin());
  return true;
}

bool CharacterStays::Leave(const engine::SceneObject& other) {
  if (!other.CompareTag("Player")) return false;
  touching_ = std::max(0, touching_ - 1);
  if (Globals::s_Rewinding) return false;
  resumed_ = false;
  if (!inside()) return false;
  stays_.back().out = engine::Time::fixedTime();
  return true;
}

CharacterStays::Then CharacterStays::Resume(double reached) {
  const double now = engine::Time::fixedTime();
  while (!stays_.empty() && stays_.back().in > reached) stays_.pop_back();
  if (!stays_.empty() && stays_.back().out > reached) stays_.back().out = kUnderWay;
  for (Stay& s : stays_) {
    s.in += now - reached;
    s.out += now - reached;
  }
  resumed_ = false;
  const bool then = inside(), physics = touching_ > 0;
  if (then && physics) {
    resumed_ = true;
    return Then::Inside;
  }
  if (then) {
    stays_.back().out = now;
    return Then::Leaving;
  }
  if (physics) {
    stays_.push_back({now, kUnderWay});
    if (stays_.size() > kStaysKept) stays_.erase(stays_.begin());
    resumed_ = true;
    return Then::Entering;
  }
  return Then::Outside;
}

void CharacterStays::WhenARewindEnds(engine::Component& owner, std::function<void(double reached)> then) {
  using namespace Varnhal::ThirdPersonSystem;
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_TIME_REWIND_ENDED,
      [ref = engine::Ref<engine::Component>(&owner), then = std::move(then)](engine::SceneObject*, const EventParam&) {
        engine::Component* o = ref.get();
        if (!o || !o->object().activeInHierarchy()) return;
        if (const TimeRewindController* c = o->scene().FindObjectOfType<TimeRewindController>())
          then(c->GetCurrentTime());
      });
}
