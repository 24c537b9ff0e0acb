#include "game/tutorial/TutorialTrigger.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

ENGINE_REGISTER_COMPONENT(TutorialTrigger);

void TutorialTrigger::Describe(engine::Fields& f) { f("tutorialReference", tutorialReference); }

void TutorialTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  if (tutorialReference) tutorialReference->SetActive(true);
  enterTrigger = true;
  // The entering step brings no stay notification of its own: without this the next step would
  // take the player for gone and hide the hint at once.
  stays = true;
}

void TutorialTrigger::OnTriggerStay(engine::Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  stays = true;
  // Still inside after a step without news (a body at rest): the hint comes back.
  if (!enterTrigger) {
    if (tutorialReference) tutorialReference->SetActive(true);
    enterTrigger = true;
  }
}

void TutorialTrigger::OnTriggerExit(engine::Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  if (tutorialReference) tutorialReference->SetActive(false);
  enterTrigger = false;
}

void TutorialTrigger::OnPhysicsStep() {
  if (!stays && enterTrigger) {
    if (tutorialReference) tutorialReference->SetActive(false);
    enterTrigger = false;
  }
  stays = false;
}
