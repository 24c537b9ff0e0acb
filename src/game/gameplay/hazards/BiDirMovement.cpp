/*
 * Moves its object between two marks by setting its position each frame. OnCreate works out both
 * headings once, OnFrame steps along the current one and picks the next near a mark, and the
 * rewind methods turn that choice into a number and back.
 */
#include "game/gameplay/hazards/BiDirMovement.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/events/Globals.h"
#include "game/events/UtilityFuncs.h"

ENGINE_REGISTER_COMPONENT(BiDirMovement);

void BiDirMovement::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_StartPoint", m_StartPoint);
  f("m_EndPoint", m_EndPoint);
  f("m_Speed", m_Speed);
  f("m_DestCheckRadii", m_DestCheckRadii);
  if (f.reading()) {
    f.Require(std::isfinite(m_Speed) && m_Speed >= 0, "m_Speed", "must be a speed, 0 or more");
    f.Require(std::isfinite(m_DestCheckRadii) && m_DestCheckRadii >= 0, "m_DestCheckRadii", "must not be negative");
  }
}

void BiDirMovement::OnCreate() {
  engine::Transform* start = m_StartPoint.get();
  engine::Transform* end = m_EndPoint.get();
  if (!start || !end) {
    engine::Log::Error("BiDirMovement on \"" + object().name() + "\": needs m_StartPoint and m_EndPoint; it stays put");
    return;
  }
  // Fixed here from the marks' positions at creation; moving a mark later shifts the turning point
  // but not the heading.
  m_OriginalDirection = engine::math::Normalized(end->position() - start->position());
  m_FlippedDirection = -m_OriginalDirection;
  m_CurrentDirection = m_OriginalDirection;
}

void BiDirMovement::OnFrame() {
  engine::Transform* start = m_StartPoint.get();
  engine::Transform* end = m_EndPoint.get();
  if (Globals::s_Rewinding || !start || !end || !UtilityFuncs::IsWithinPlayerRange(transform().position())) return;
  // At speed 2, a frame of 0.02 s and a slow-motion scale of 0.5, the step is 0.02 units.
  const glm::vec3 step = m_CurrentDirection * m_Speed * engine::Time::deltaTime() * Globals::timeSlowScale;
  transform().SetPosition(transform().position() + step);
  // Each branch sets a fixed heading instead of negating the current one, so further frames inside
  // the radius after a turn do not flip it back.
  if (UtilityFuncs::IsReachedThePoint(transform(), *end, m_DestCheckRadii))
    m_CurrentDirection = m_FlippedDirection;
  else if (UtilityFuncs::IsReachedThePoint(transform(), *start, m_DestCheckRadii))
    m_CurrentDirection = m_OriginalDirection;
}

int BiDirMovement::GetState() {
  // Exact comparison works because the current heading is copied from one of the two, not
  // recalculated. The second test covers zero headings, as when a mark is missing: both are then
  // equal and the state is 0.
  return m_CurrentDirection == m_FlippedDirection && m_FlippedDirection != m_OriginalDirection ? 1 : 0;
}

void BiDirMovement::RestoreState(int state) {
  // Other state numbers leave the heading as it is.
  if (state == 0 || state == 1) m_CurrentDirection = state == 1 ? m_FlippedDirection : m_OriginalDirection;
}

void BiDirMovement::ResumeFrom(const RewindMoment& moment) { RestoreState(moment.earlierState); }
