/*
 * Keeps a short list of intervals on the physics clock beside a count of colliders in contact, and
 * reconciles the two after a rewind. Enter and Leave update the count for the character even
 * during a rewind, but write intervals only when no rewind is playing or waiting to be settled.
 * FollowRewinds takes both clock readings at the end event, lets two physics steps pass, then has
 * Resume edit the intervals and compare them with the count.
 */
#include "game/timecontrol/CharacterStays.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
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
  if (Globals::s_Rewinding || resuming_) return false;
  // Resume has already opened this stay, so the first entry physics reports for it is swallowed
  // once instead of starting a second stay.
  if (resumed_ && inside()) {
    resumed_ = false;
    return false;
  }
  const double now = engine::Time::fixedTime();
  // Closing the open stay first keeps the last element the only one that can be open, which
  // inside() relies on.
  if (inside()) stays_.back().out = now;
  stays_.push_back({now, kUnderWay});
  if (stays_.size() > kStaysKept) stays_.erase(stays_.begin());
  return true;
}

bool CharacterStays::Leave(const engine::SceneObject& other) {
  if (!other.CompareTag("Player")) return false;
  // Clear can zero the count while colliders still overlap, so a late leave must not take it below
  // zero.
  touching_ = std::max(0, touching_ - 1);
  if (Globals::s_Rewinding || resuming_) return false;
  resumed_ = false;
  if (!inside()) return false;
  stays_.back().out = engine::Time::fixedTime();
  return true;
}

CharacterStays::Then CharacterStays::Resume(double reached, double releasedAt) {
  resuming_ = false;
  resumed_ = false;
  // What came after the moment and before the release was undone; what came since is kept.
  std::vector<Stay> kept;
  for (Stay s : stays_) {
    if (s.in >= releasedAt) {
      kept.push_back(s);
      continue;
    }
    if (s.in > reached) continue;
    // With reached 10 and releasedAt 14, a stay from 8 to 12 reopens here and becomes 12 to
    // infinity, while one from 3 to 5 becomes 7 to 9. Infinity is unaffected by the shift, so an
    // open stay remains open.
    if (s.out > reached && s.out < releasedAt) s.out = kUnderWay;
    s.in += releasedAt - reached;
    s.out += releasedAt - reached;
    kept.push_back(s);
  }
  stays_.swap(kept);
  const double now = engine::Time::fixedTime();
  // Where the edited history and the physics count disagree, the count wins: the stay is closed or
  // opened at the present clock to match it.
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

namespace {
engine::Sequence AfterPhysicsSaw(std::function<void()> then) {
  // A step sees the restored poses, its callbacks report what they meet; one more for safety.
  co_await engine::NextPhysicsStep();
  co_await engine::NextPhysicsStep();
  then();
}
}  // namespace

void CharacterStays::FollowRewinds(engine::Component& owner,
                                   std::function<void(double reached, double releasedAt)> atOnce,
                                   std::function<void(Then)> settled) {
  using namespace Varnhal::ThirdPersonSystem;
  GlobalEvents::AddEvent(EventsRegister::EVENT_TIME_REWIND_ENDED,
                         [this, ref = engine::Ref<engine::Component>(&owner), atOnce = std::move(atOnce),
                          settled = std::move(settled)](engine::SceneObject*, const EventParam&) {
                           engine::Component* o = ref.get();
                           if (!o || !o->object().activeInHierarchy()) return;
                           const TimeRewindController* c = o->scene().FindObjectOfType<TimeRewindController>();
                           if (!c) return;
                           // Both readings are taken now, because the clock moves on during the
                           // two physics steps before Resume uses them.
                           const double reached = c->GetCurrentTime(), releasedAt = engine::Time::fixedTime();
                           if (atOnce) atOnce(reached, releasedAt);
                           resuming_ = true;
                           o->StartSequence(AfterPhysicsSaw([this, reached, releasedAt, settled] {
                             const Then then = Resume(reached, releasedAt);
                             if (settled) settled(then);
                           }));
                         });
}
