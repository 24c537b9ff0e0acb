/*
 * Turns the character's entry, live or under way when a rewind ends, into one call of Arm, with
 * stays_ deciding which contacts count.
 */
#include "game/gameplay/hazards/CrusherController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/gameplay/hazards/Crusher.h"

ENGINE_REGISTER_COMPONENT(CrusherController);

void CrusherController::Describe(engine::Fields& f) { f("crusher", crusher); }

void CrusherController::OnCreate() {
  stays_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    if (then == CharacterStays::Then::Entering) Arm();
  });
}

void CrusherController::OnTriggerEnter(engine::Collider& other) {
  if (stays_.Enter(other.object())) Arm();
}

void CrusherController::OnTriggerExit(engine::Collider& other) { stays_.Leave(other.object()); }

void CrusherController::Arm() {
  Crusher* c = crusher.get();
  // SwitchToState itself refuses just a repeated phase, so without the IDLE test a crusher at rest
  // would slam again.
  if (c && c->m_CurrentState == ECrusherState::IDLE) c->SwitchToState(ECrusherState::ATTACKING);
}
