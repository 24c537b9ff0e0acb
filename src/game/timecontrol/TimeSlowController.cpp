/*
 * Turns slow motion on and off from one button press and tells the rest of the game. OnFrame
 * merges the key and the input manager's button into one report and calls Toggle on its first
 * frame; Toggle then switches the effect, writes the shared Globals::timeSlowScale and sends the
 * matching event.
 */
#include "game/timecontrol/TimeSlowController.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/character/input/InputManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeEffect.h"

ENGINE_REGISTER_COMPONENT(TimeSlowController);

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void TimeSlowController::Describe(engine::Fields& f) {
  f("m_InputManager", m_InputManager);
  f("_effect", _effect);
  f("m_TimeSlowScale", m_TimeSlowScale);
  f.Require(std::isfinite(m_TimeSlowScale) && m_TimeSlowScale >= 0, "m_TimeSlowScale",
            "must be a speed factor of 0 or more");
}

TimeEffect* TimeSlowController::effect() const {
  engine::SceneObject* o = _effect.get();
  return o ? o->GetComponent<TimeEffect>() : nullptr;
}

// The scale is a global that outlives the scene, so it is put back to full speed here.
void TimeSlowController::OnCreate() { Globals::timeSlowScale = 1.0f; }

void TimeSlowController::OnStart() {
  if (TimeEffect* e = effect()) e->Initialize();
}

void TimeSlowController::OnFrame() {
  bool pressed = engine::Input::GetKeyDown("Y");
  if (Varnhal::ThirdPersonSystem::InputManager* input = m_InputManager.get())
    pressed = pressed || input->timeSlowButton.WasPressed;
  // The flag keeps the raw report, not the toggle: reports in frames 10, 11 and 12 toggle in 10
  // alone, and a frame without one is needed before the next toggle.
  if (pressed && !pressedLastFrame_) Toggle();
  pressedLastFrame_ = pressed;
}

void TimeSlowController::Toggle() {
  m_Active = !m_Active;
  TimeEffect* e = effect();
  if (m_Active) {
    if (e) e->MakeItActive();
    // Set before the event goes out, so handlers already read the new scale.
    Globals::timeSlowScale = m_TimeSlowScale;
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_SLOW_TRIGGERED);
    engine::Log::Info("TRIGGERED");
  } else {
    if (e) e->DeactivateIt();
    Globals::timeSlowScale = 1.0f;
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_SLOW_ENDED);
    engine::Log::Info("RESTORED");
  }
}
