#include "game/camera/CameraManager.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/StateDrivenCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

ENGINE_REGISTER_COMPONENT(CameraManager);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void CameraManager::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_TrackTransform", m_TrackTransform);
  f("m_StateDrivenCamera", m_StateDrivenCamera);
}

void CameraManager::OnCreate() {
  brain = GetComponent<engine::CameraBrain>();
  for (engine::FreeLookCamera* cam : scene().FindObjectsOfType<engine::FreeLookCamera>(true))
    m_FreeLookCameras.emplace_back(cam);
  if (!m_TrackTransform && m_StateDrivenCamera) m_TrackTransform = m_StateDrivenCamera->m_Follow;
  // At creation rather than before the first frame: the game controller publishes the revive
  // from its own start step, which may come first.
  auto on = [this](const std::string& name, void (*handler)(CameraManager&)) {
    GlobalEvents::AddEvent(
        name, Bound(this, [handler](CameraManager& m, engine::SceneObject*, const EventParam&) { handler(m); }));
  };
  on(EventsRegister::EVENT_DEATH_IMPACT, [](CameraManager& m) {
    if (m.m_StateDrivenCamera) m.m_StateDrivenCamera->SetFollow(nullptr);
    m.m_CurrentState = ERewindState::PLAYER_DIED;
  });
  on(EventsRegister::ON_RESTART_LEVEL, [](CameraManager& m) { m.Follow(); });
  on(EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION, [](CameraManager& m) {
    m.Follow();
    if (m.m_TrackTransform) m.WarpFreeLooks(m.m_TrackTransform->position() - m.transform().position());
  });
}

void CameraManager::OnStart() {
  // Not the base start step: the camera has no body, clip player or sound of its own for a
  // rewind to hand back and forth; only the parent, to be put back under after a rewind.
  parent = transform().parent();
}

void CameraManager::Follow() {
  if (m_StateDrivenCamera && m_TrackTransform) m_StateDrivenCamera->SetFollow(m_TrackTransform.get());
  m_CurrentState = ERewindState::DEFAULT;
}

void CameraManager::WarpFreeLooks(const glm::vec3& delta) {
  for (auto& cam : m_FreeLookCameras)
    if (cam) cam->OnTargetObjectWarped(m_TrackTransform.get(), delta);
}

int CameraManager::GetState() { return static_cast<int>(m_CurrentState); }

void CameraManager::RestoreState(int state) {
  if (state == static_cast<int>(m_CurrentState)) return;
  m_CurrentState = static_cast<ERewindState>(state);
  if (m_CurrentState == ERewindState::DEFAULT && m_StateDrivenCamera && m_TrackTransform)
    m_StateDrivenCamera->SetFollow(m_TrackTransform.get());
}

void CameraManager::OnStateChanged(EControllerState newState) {
  if (newState == EControllerState::REWINDING) {
    if (brain) brain->SetEnabled(false);
    startPosition = transform().position();
  } else {
    if (brain) brain->SetEnabled(true);
    WarpFreeLooks(transform().position() - startPosition);
  }
}
