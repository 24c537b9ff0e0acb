#include "game/gameplay/hazards/Breakable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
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
  if (counter > destructionTime) AskToGo();
}

void Breakable::AskToGo() {
  if (TimeRewindController* controller = mController.get()) controller->AddForDestruction(*this);
  isMarkedToDestroy = true;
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
  // It had asked to go then: it goes when it would have.
  AskToGo();
  destructionTimeStamp = engine::Time::time() - askedAgo;
}

void Breakable::RestoreState(int) {
  if (TimeRewindController* controller = mController.get()) controller->RemoveFromDestruction(*this);
  isMarkedToDestroy = false;
  counter = 0.0f;
}

void Breakable::PreDestructionProc() {
  // The pieces go with the copy: out of the controller, back under their parent.
  if (TimeRewindController* controller = mController.get()) controller->RemoveChildren(m_Children);
  for (const auto& child : m_Children)
    if (TimeRewindable* piece = child.get(); piece && piece != this) piece->AttachParent();
}
