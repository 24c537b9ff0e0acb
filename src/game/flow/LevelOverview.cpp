#include "game/flow/LevelOverview.h"

#include <glm/gtx/norm.hpp>

#include "engine/camera/CameraBrain.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

ENGINE_REGISTER_COMPONENT(LevelOverview);

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {

// Depth first, parent before children, so the hierarchy order is the flight order. An inactive
// child is left out together with everything below it. Entry 0 is the overview's own transform.
void Collect(engine::Transform& t, std::vector<engine::Ref<engine::Transform>>& out) {
  out.emplace_back(&t);
  for (engine::Transform* child : t.children())
    if (child->object().activeSelf()) Collect(*child, out);
}

}  // namespace

void LevelOverview::Describe(engine::Fields& f) {
  f("m_ConstantSpeed", m_ConstantSpeed);
  f("m_Camera", m_Camera);
  if (f.reading()) f.Require(m_ConstantSpeed > 0, "m_ConstantSpeed", "must be positive");
  f.Method("Initalize", [this](const engine::MethodArg&) { Initalize(); });
  f.Method("Stop", [this](const engine::MethodArg&) { Stop(); });
}

void LevelOverview::OnCreate() {
  if (!m_Camera) {
    for (engine::SceneObject* o : scene().FindObjectsWithTag("MainCamera"))
      if (o->GetComponent<engine::Camera>()) {
        m_Camera = o;
        break;
      }
  }
  m_Transforms.clear();
  Collect(transform(), m_Transforms);
  // Entries 0 and 1 are not flown to; the tour starts at entry 2.
  m_CurrentIndex = 2;
  if (!m_Camera) {
    engine::Log::Error("LevelOverview on \"" + object().name() + "\": the scene has no main camera to fly");
    return;
  }
  // The tour ends where the gameplay camera starts.
  if (m_Transforms.size() > 2) {
    // This must happen before the tour moves the camera. Whatever pose the last waypoint had in
    // the scene is replaced, and the size check keeps entries 0 and 1 from being moved.
    const engine::Transform& cam = m_Camera->transform();
    m_Transforms.back()->SetPositionAndRotation(cam.position(), cam.rotation());
  }
}

void LevelOverview::SetBrain(bool on) {
  if (!m_Camera) return;
  if (auto* brain = m_Camera->GetComponent<engine::CameraBrain>()) brain->SetEnabled(on);
}

void LevelOverview::StartLeg(const glm::vec3& fromPosition, const glm::quat& fromRotation, int toIndex) {
  m_FromPosition = fromPosition;
  m_FromRotation = fromRotation;
  m_CurrentIndex = toIndex;
  // toIndex must be a valid index into m_Transforms; it is not checked here.
  m_To = m_Transforms[static_cast<size_t>(toIndex)];
  m_ElapsedTime = 0.0f;
  // Progress along a leg runs from 0 to 1, so the speed is divided by the length: at 5 units per
  // second a leg of 20 units advances 0.25 per second and takes 4 seconds.
  const float length = m_To ? glm::distance(m_FromPosition, m_To->position()) : 0.0f;
  // A leg of no length is over in one frame.
  m_Speed = length > 1e-5f ? m_ConstantSpeed / length : 1e6f;
}

void LevelOverview::Initalize() {
  m_InterplationAllowed = true;
  finished_ = false;
  SetBrain(false);
  m_CurrentIndex = 2;
  const size_t n = m_Transforms.size();
  if (!m_Camera || n < 4) {
    // Too few waypoints for a leg: there is nothing to show, so the tour is over at once
    // (and the level does not stay stuck in its overview). A tour of the gameplay view alone is a
    // level without a tour (the tutorial's), which is no fault.
    if (m_Camera && n >= 3)
      m_Camera->transform().SetPositionAndRotation(m_Transforms[2]->position(), m_Transforms[2]->rotation());
    if (!m_Camera || n < 3)
      engine::Log::Warning("LevelOverview on \"" + object().name() + "\": no waypoints to fly through");
    finished_ = true;
    return;
  }
  engine::Transform& start = *m_Transforms[2];
  m_Camera->transform().SetPositionAndRotation(start.position(), start.rotation());
  StartLeg(start.position(), start.rotation(), 3);
}

void LevelOverview::Stop() {
  SetBrain(true);
  m_InterplationAllowed = false;
}

void LevelOverview::OnFrame() {
  if (!m_InterplationAllowed) return;
  if (finished_ || !m_Camera) {
    GlobalEvents::ExecuteEvent(EventsRegister::ON_LEVEL_OVERVIEW_FINISHED, &object());
    return;
  }
  engine::Transform& cam = m_Camera->transform();
  const bool lastLeg = m_CurrentIndex + 1 == static_cast<int>(m_Transforms.size());
  engine::Transform* to = m_To.get();
  // The last leg is flown to its very end, so the hand-over to the gameplay camera is exact;
  // the others hand over to the next leg within 0.1 units, which keeps the flight smooth.
  const bool flying = to && (lastLeg ? m_ElapsedTime < 1.0f : glm::length2(cam.position() - to->position()) > 0.01f);
  if (flying) {
    m_ElapsedTime = engine::math::Clamp01(m_ElapsedTime + m_Speed * engine::Time::deltaTime());
    cam.SetPositionAndRotation(engine::math::Lerp(m_FromPosition, to->position(), m_ElapsedTime),
                               engine::math::Slerp(m_FromRotation, to->rotation(), m_ElapsedTime));
  } else if (lastLeg) {
    finished_ = true;
    GlobalEvents::ExecuteEvent(EventsRegister::ON_LEVEL_OVERVIEW_FINISHED, &object());
  } else {
    StartLeg(cam.position(), cam.rotation(), m_CurrentIndex + 1);
  }
}
