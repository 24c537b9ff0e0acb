#include "game/gameplay/hazards/CrusherController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collider.h"
#include "game/events/Globals.h"
#include "game/gameplay/hazards/Crusher.h"

ENGINE_REGISTER_COMPONENT(CrusherController);

void CrusherController::Describe(engine::Fields& f) { f("crusher", crusher); }

void CrusherController::OnTriggerEnter(engine::Collider& other) {
  // The character passing back through the volume during a rewind arms nothing: the crusher's
  // samples say what it did then.
  Crusher* c = crusher.get();
  if (!c || (c->isRecorded() && Globals::s_Rewinding)) return;
  if (other.object().CompareTag("Player") && c->m_CurrentState == ECrusherState::IDLE)
    c->SwitchToState(ECrusherState::ATTACKING);
}
