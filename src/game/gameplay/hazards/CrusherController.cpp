#include "game/gameplay/hazards/CrusherController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/gameplay/hazards/Crusher.h"

ENGINE_REGISTER_COMPONENT(CrusherController);

void CrusherController::Describe(engine::Fields& f) { f("crusher", crusher); }

void CrusherController::OnTriggerEnter(engine::Collider& other) {
  Crusher* c = crusher.get();
  if (c && other.object().CompareTag("Player") && c->m_CurrentState == ECrusherState::IDLE)
    c->SwitchToState(ECrusherState::ATTACKING);
}
