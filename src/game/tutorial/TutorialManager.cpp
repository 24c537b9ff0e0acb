#include "game/tutorial/TutorialManager.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/StateDrivenCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraGuide.h"
#include "game/character/input/MobileInputController.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/GameAction.h"
#include "game/events/Globals.h"
#include "game/flow/GameController.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/tutorial/TutorialMessageBox.h"

ENGINE_REGISTER_COMPONENT(TutorialManager);

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void TutorialManager::Describe(engine::Fields& f) {
  f("lastPosition", lastPosition);
  f("Player", Player);
  f("m_SkipDialog", m_SkipDialog);
  f.Method("SkipTutorial", [this](const engine::MethodArg&) { SkipTutorial(); });
  f.Method("OpenSkipDialog", [this](const engine::MethodArg&) { OpenSkipDialog(); });
  f.Method("CloseSkipDialog", [this](const engine::MethodArg&) { CloseSkipDialog(); });
}

void TutorialManager::OnCreate() {
  if (engine::SceneObject* cam = scene().FindWithTag("MainCamera")) brain = cam->GetComponent<engine::CameraBrain>();
  m_StateDrivenCamera = scene().FindObjectOfType<engine::StateDrivenCamera>();
  if (!Player) Player = scene().FindWithTag("Player");
  Globals::s_IsTutorialActive = true;
  GlobalEvents::AddEvent(
      EventsRegister::ON_RAN_OUT_OF_TIME,
      Varnhal::ThirdPersonSystem::Bound(this, [](TutorialManager& m, engine::SceneObject*,
                                                 const Varnhal::ThirdPersonSystem::EventParam&) { m.MoreTime(); }));
}

void TutorialManager::MoreTime() {
  CountdownTimer* clock = scene().FindObjectOfType<CountdownTimer>();
  if (!clock) return;
  clock->AddTime(kTimeTopUp);
  // The game is still RUNNING: the clock goes on from its new time.
  const GameController* controller = scene().FindObjectOfType<GameController>();
  clock->isGameRunning = !controller || controller->m_CurrentGameState == EGameState::RUNNING;
}

void TutorialManager::OnTriggerEnter(engine::Collider& other) {
  // One respawn at a time: the body's colliders may each report the same fall.
  if (!other.object().CompareTag("Player") || respawning_) return;
  if (brain) brain->SetEnabled(false);  // the camera holds where the fall took it
  StartSequence(Respawn());
}

engine::Sequence TutorialManager::Respawn() {
  respawning_ = true;
  co_await engine::WaitSeconds(0.7f);
  respawning_ = false;
  engine::SceneObject* player = Player.get();
  if (!player) {
    if (brain) brain->SetEnabled(true);
    co_return;
  }
  const glm::vec3 before = player->transform().position();
  const glm::vec3 target = lastPosition + glm::vec3(0.0f, 4.0f, 0.0f);
  player->transform().SetPosition(target);
  // The fall's speed must not carry over into the new drop.
  if (auto* body = player->GetComponent<engine::Rigidbody>()) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
  }
  // A guide the player fell out of gives the camera back before it picks the player up again.
  if (CameraGuide* guide = CameraGuide::Active()) guide->OnRespawnDuringTutorial();
  if (brain) brain->SetEnabled(true);
  if (engine::StateDrivenCamera* cam = m_StateDrivenCamera.get()) {
    // A fall the game took for fatal may have cost the camera its targets.
    if (!cam->Follow()) cam->SetFollow(&player->transform());
    if (!cam->LookAt()) cam->SetLookAt(&player->transform());
    // The camera moves with the player instead of sweeping across the level to it.
    cam->OnTargetObjectWarped(cam->Follow(), target - before);
  }
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_RESPAWNED_IN_TUTORIAL);
}

void TutorialManager::SkipTutorial() { TutorialMessageBox::EndTutorial(); }

void TutorialManager::OpenSkipDialog() {
  if (!m_SkipDialog || m_SkipDialog->activeSelf()) return;
  m_SkipDialog->SetActive(true);
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
}

void TutorialManager::CloseSkipDialog() {
  if (!m_SkipDialog || !m_SkipDialog->activeSelf()) return;
  m_SkipDialog->SetActive(false);
  // An open message box keeps the input frozen until its OK, with the touch controls in sight.
  for (TutorialMessageBox* box : scene().FindObjectsOfType<TutorialMessageBox>(true))
    if (box->isOpen()) {
      for (auto* touch : scene().FindObjectsOfType<Varnhal::ThirdPersonSystem::MobileInputController>())
        touch->ShowHeld();
      return;
    }
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
}
