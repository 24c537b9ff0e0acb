/*
 * Runs the ledge as a small state machine. A landing that standing_ accepts moves it to SHAKING;
 * OnFrame then jitters the renderers and runs breakCounter up to breakTime, and Break puts the
 * copy in its place and switches the object off. GetState and GetDetail hand that phase and
 * counter to the rewind, and RestoreState and ResumeFrom put them back. OnStart has to gather the
 * renderers' rest centers before the first Shake, which works from them.
 */
#include "game/gameplay/hazards/BrokeLedge.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/render/MeshRenderer.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(BrokeLedge);

namespace {
constexpr float kShake = 0.04f;  // metres the renderers jitter while the ledge gives way
}

void BrokeLedge::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("breakTime", breakTime);
  f("fracturedLedgeTemplate", fracturedLedgeTemplate);
  // A NaN or infinite breakTime could not be exceeded by breakCounter, and the ledge would shake
  // for ever.
  if (f.reading()) f.Require(std::isfinite(breakTime) && breakTime >= 0, "breakTime", "must be seconds, 0 or more");
}

void BrokeLedge::OnCreate() {
  // A landing under way at the moment a rewind ends on sets it shaking as it did then.
  standing_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    // The IDLE test keeps a ledge that the rewind left shaking or broken as it is.
    if (then == CharacterStays::Then::Entering && currentState == EBrokeLedgeState::IDLE)
      currentState = EBrokeLedgeState::SHAKING;
  });
}

void BrokeLedge::OnStart() {
  TimeRewindable::OnStart();
  currentState = EBrokeLedgeState::IDLE;
  renderers_.clear();
  for (engine::MeshRenderer* r : object().GetComponentsInChildren<engine::MeshRenderer>(true))
    renderers_.push_back({r, r->center});
}

void BrokeLedge::OnCollisionEnter(const engine::Collision& collision) {
  // Landing again while it shakes leaves breakCounter alone, so the wait runs on instead of
  // starting afresh.
  if (collision.object && standing_.Enter(*collision.object)) currentState = EBrokeLedgeState::SHAKING;
}

void BrokeLedge::OnCollisionExit(const engine::Collision& collision) {
  if (collision.object) standing_.Leave(*collision.object);
}

void BrokeLedge::Shake(bool on) {
  for (Shaken& s : renderers_) {
    engine::MeshRenderer* r = s.renderer.get();
    if (!r) continue;
    glm::vec3 jitter(0.0f);
    if (on)
      for (int i = 0; i < 3; ++i) {
        // Xorshift steps: a nonzero state stays nonzero, while a zero one would stay zero and give
        // the same offset each time.
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        // The remainder is 0 to 2000, so the factor runs from -1 to 1: 1500 gives 0.5, an offset
        // of 0.02 on this axis.
        jitter[i] = (static_cast<float>(random_ % 2001u) / 1000.0f - 1.0f) * kShake;
      }
    // Offsets the rest center, not the current one, so jitter cannot add up and Shake(false)
    // restores it exactly.
    r->center = s.center + jitter;
  }
}

void BrokeLedge::OnFrame() {
  if (Globals::s_Rewinding) return;
  if (currentState != EBrokeLedgeState::SHAKING) return;
  Shake(true);
  breakCounter += engine::Time::deltaTime() * Globals::timeSlowScale;
  // At a slow scale of 0.5 a breakTime of 1 takes 2 seconds of delta time.
  if (breakCounter > breakTime) Break();
}

void BrokeLedge::Break() {
  breakCounter = 0.0f;
  Shake(false);
  // With no template the ledge still goes, but leaves nothing in its place.
  if (engine::SceneObject* original = fracturedLedgeTemplate.get()) {
    engine::SceneObject& copy = scene().Instantiate(*original, transform().position(), transform().rotation());
    // The ledge's world scale becomes the copy's local scale, which matches as long as no parent
    // scales the copy.
    copy.transform().SetLocalScale(transform().lossyScale());
    copy.SetActive(true);
    if (engine::AudioSource* audio = copy.GetComponent<engine::AudioSource>()) audio->Play();
    if (TimeRewindController* controller = mController.get()) controller->AddRewindable(copy, true);
  }
  if (TimeRewindController* controller = mController.get()) controller->AddForDestruction(*this);
  isMarkedToDestroy = true;
  currentState = EBrokeLedgeState::MARKED_TO_DESTROY;
  object().SetActive(false);
}

int BrokeLedge::GetState() {
  return currentState == EBrokeLedgeState::MARKED_TO_DESTROY ? kBroken : static_cast<int>(currentState);
}

void BrokeLedge::GetDetail(RewindDetail& detail) { detail.SetFloat(0, breakCounter); }

void BrokeLedge::RestoreState(int state) {
  if (state == kBroken) {
    // Out of play, as it was then; the copy's own samples bring the copy back.
    if (currentState == EBrokeLedgeState::MARKED_TO_DESTROY) return;
    Shake(false);
    currentState = EBrokeLedgeState::MARKED_TO_DESTROY;
    isMarkedToDestroy = true;
    if (TimeRewindController* controller = mController.get()) controller->AddForDestruction(*this);
    object().SetActive(false);
    return;
  }
  // Any other value, the no-state -1 included, changes nothing.
  if (state != static_cast<int>(EBrokeLedgeState::IDLE) && state != static_cast<int>(EBrokeLedgeState::SHAKING)) return;
  currentState = static_cast<EBrokeLedgeState>(state);
  // Undoes what Break did: off the destruction list, unmarked, switched on again and its renderers
  // at rest.
  if (TimeRewindController* controller = mController.get()) controller->RemoveFromDestruction(*this);
  isMarkedToDestroy = false;
  breakCounter = 0.0f;
  if (!object().activeSelf()) object().SetActive(true);
  Shake(false);
}

void BrokeLedge::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState == DESTRUCTION_STATE) return;
  // Has to come before the counter is set, because RestoreState zeroes it.
  RestoreState(moment.earlierState);
  // It gives way after what was left of its wait.
  if (currentState == EBrokeLedgeState::SHAKING) breakCounter = std::max(0.0f, moment.Timer(0, Globals::timeSlowScale));
}
