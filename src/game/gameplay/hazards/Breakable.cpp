#include "game/gameplay/hazards/Breakable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(Breakable);

void Breakable::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("destructionTime", destructionTime);
  if (f.reading())
    f.Require(std::isfinite(destructionTime) && destructionTime >= 0, "destructionTime", "must be seconds, 0 or more");
}

void Breakable::OnStart() {
  TimeRewindable::OnStart();  // a RUN_TIME copy collects its pieces here
  counter = 0.0f;
}

void Breakable::OnFrame() {
  if (Globals::s_Rewinding || isMarkedToDestroy) return;
  counter += engine::Time::deltaTime();
  if (counter > LyingTime()) AskToGo();
}

float Breakable::LyingTime() const {
  // Were it destroyed a window after it was due, a rewind into that window would find nothing
  // where the pieces lay: it lies there as long as before, and goes out of play on a sample.
  const TimeRewindController* controller = mController.get();
  return destructionTime + (controller ? controller->timelineLength : 0.0f);
}

void Breakable::AskToGo() {
  // Out of play at once, and recorded as gone: the controller destroys it once no rewind can
  // reach a moment before this.
  if (TimeRewindController* controller = mController.get()) controller->AddForDestruction(*this);
  isMarkedToDestroy = true;
  Show(false);
}

void Breakable::Show(bool on) {
  // A rewind unparents the pieces, so they are shown and hidden one by one.
  for (const auto& child : m_Children)
    if (TimeRewindable* piece = child.get(); piece && piece != this && piece->object().activeSelf() != on)
      piece->object().SetActive(on);
  if (object().activeSelf() != on) object().SetActive(on);
}

void Breakable::GetDetail(RewindDetail& detail) {
  detail.SetFloat(0, counter);
  detail.SetFloat(1, isMarkedToDestroy ? static_cast<float>(engine::Time::time() - destructionTimeStamp) : -1.0f);
}

void Breakable::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState == DESTRUCTION_STATE || !moment.hasDetail) return;
  counter = std::max(0.0f, moment.Timer(0));
  const float askedAgo = moment.earlier.Float(1);
  if (askedAgo < 0.0f) return;
  // It had gone then: it goes for good when it would have.
  AskToGo();
  destructionTimeStamp = engine::Time::time() - askedAgo;
}

void Breakable::RestoreState(int state) {
  if (state == kGone) {
    if (!isMarkedToDestroy) AskToGo();
    return;
  }
  if (TimeRewindController* controller = mController.get()) controller->RemoveFromDestruction(*this);
  isMarkedToDestroy = false;
  counter = 0.0f;
  Show(true);
}

void Breakable::PreDestructionProc() {
  // The pieces go with the copy: out of the controller, back under their parent.
  if (TimeRewindController* controller = mController.get()) controller->RemoveChildren(m_Children);
  // Empty references and the copy itself are skipped; just the pieces are reattached.
  for (const auto& child : m_Children)
    if (TimeRewindable* piece = child.get(); piece && piece != this) piece->AttachParent();
}
