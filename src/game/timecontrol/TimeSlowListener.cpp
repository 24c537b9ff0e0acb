/*
 * Freezes a rigid body in place while slow motion is on and lets it go afterwards. Two global
 * events flip isSlow, and the physics step turns that flag into gravity and constraints. Gravity
 * is shared by the whole physics world, so each listener keeps the normal value from its start to
 * put back later.
 */
#include "game/timecontrol/TimeSlowListener.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/events/EventsRegister.h"
#include "game/events/GameAction.h"
#include "game/events/GlobalEvents.h"
#include "game/timecontrol/TimeSlowController.h"

ENGINE_REGISTER_COMPONENT(TimeSlowListener);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void TimeSlowListener::OnCreate() { m_RB = GetComponent<engine::Rigidbody>(); }

void TimeSlowListener::OnStart() {
  m_OriginalGravity = engine::Physics::gravity();
  bool slowNow = false;
  for (TimeSlowController* c : scene().FindObjectsOfType<TimeSlowController>()) slowNow = slowNow || c->m_Active;
  if (slowNow) {
    isSlow = true;
    // During slow motion another listener may already have set the global gravity to zero, and the
    // value read above would then be zero for good. A listener that has started holds the normal
    // one, so it is copied.
    for (TimeSlowListener* other : scene().FindObjectsOfType<TimeSlowListener>())
      if (other != this && other->started()) {
        m_OriginalGravity = other->m_OriginalGravity;
        break;
      }
  }

  GlobalEvents::AddEvent(
      EventsRegister::EVENT_TIME_SLOW_TRIGGERED,
      Bound(this, [](TimeSlowListener& l, engine::SceneObject*, const EventParam&) { l.isSlow = true; }));
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_TIME_SLOW_ENDED,
      Bound(this, [](TimeSlowListener& l, engine::SceneObject*, const EventParam&) { l.isSlow = false; }));
}

void TimeSlowListener::OnPhysicsStep() {
  engine::Rigidbody* body = m_RB.get();
  if (isSlow) {
    engine::Physics::SetGravity(glm::vec3(0.0f));
    if (body) body->SetConstraints(engine::RigidbodyConstraints::FreezePosition);
  } else {
    engine::Physics::SetGravity(m_OriginalGravity);
    if (body) body->SetConstraints(engine::RigidbodyConstraints::None);
  }
}
