#include "game/flow/FinishPoint.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

ENGINE_REGISTER_COMPONENT(FinishPoint);

void FinishPoint::OnTriggerEnter(engine::Collider& other) {
  // The finish point goes away with the first entry; the object lives on to the end of the
  // frame, and further colliders of the player may still enter within it.
  if (object().destroyed() || !other.object().CompareTag("Player")) return;
  Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(
      Varnhal::ThirdPersonSystem::EventsRegister::EVENT_LEVEL_CLEARED);
  scene().Destroy(object());
}
