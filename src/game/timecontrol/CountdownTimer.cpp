#include "game/timecontrol/CountdownTimer.h"

#include <cmath>
#include <sstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/TextMesh3D.h"
#include "game/events/EventsRegister.h"
#include "game/events/GameAction.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/events/ObjectPooler.h"
#include "game/timecontrol/TimeOpText.h"

ENGINE_REGISTER_COMPONENT(CountdownTimer);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;
using Varnhal::ThirdPersonSystem::ObjectPooler;

namespace {
// Drops the fraction toward zero: 12.7 gives 12, and a slight overshoot such as -0.01 gives 0.
int WholeSeconds(float seconds) { return static_cast<int>(std::trunc(seconds)); }
}  // namespace

void CountdownTimer::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_Timer", m_Timer);
  f("m_RemainingTime", m_RemainingTime);
  f("m_TimerOpText", m_TimerOpText);
  f("m_DeductionColor", m_DeductionColor);
  f("m_AddColor", m_AddColor);
  // The upper bound keeps a loaded time within the range of an int, which WholeSeconds converts
  // to.
  f.Require(std::isfinite(m_RemainingTime) && m_RemainingTime >= 0 && m_RemainingTime < 1e9f, "m_RemainingTime",
            "must be a number of seconds, 0 or more");
}

void CountdownTimer::OnCreate() {
  GlobalEvents::AddEvent(EventsRegister::DO_SETUP_FOR_REVIVE,
                         Bound(this, [](CountdownTimer& c, engine::SceneObject*, const EventParam&) {
                           Globals::remainingTime = c.m_RemainingTime;
                         }));
  GlobalEvents::AddEvent(EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION,
                         Bound(this, [](CountdownTimer& c, engine::SceneObject*, const EventParam&) {
                           std::ostringstream text;
                           text << "CoundownTimer : respawning with time " << Globals::remainingTime;
                           engine::Log::Info(text.str());
                           if (Globals::remainingTime < kReviveTopUp)
                             c.AddTime(static_cast<int>(kReviveTopUp));
                           else
                             c.m_RemainingTime = Globals::remainingTime;
                           Globals::remainingTime = 0.0f;
                           c.ShowTime();
                         }));
  GlobalEvents::AddEvent(EventsRegister::EVENT_DAMAGE_IMPACT,
                         Bound(this, [](CountdownTimer& c, engine::SceneObject*, const EventParam& parameter) {
                           if (parameter.Is<int>()) c.DeductTime(parameter.Get<int>());
                         }));
  // A message or dialog that holds the player still (the tutorial's, which leave the game
  // RUNNING) holds the clock too: time the player cannot use is not taken from them.
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_DISABLE_INPUT,
      Bound(this, [](CountdownTimer& c, engine::SceneObject*, const EventParam&) { c.inputHeld_ = true; }));
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_ENABLE_INPUT,
      Bound(this, [](CountdownTimer& c, engine::SceneObject*, const EventParam&) { c.inputHeld_ = false; }));
  GlobalEvents::AddEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
                         Bound(this, [](CountdownTimer& c, engine::SceneObject*, const EventParam& parameter) {
                           if (!parameter.Is<EGameState>()) return;
                           const EGameState state = parameter.Get<EGameState>();
                           c.isGameRunning = state == EGameState::RUNNING;
                           if (state == EGameState::LEVEL_CLEARED) Globals::gTimeSaved = c.m_RemainingTime;
                         }));
}

// Without a pooler or a mark template the clock still runs and shows its time.
void CountdownTimer::OnStart() {
  parent = transform().parent();
  if (ObjectPooler* pool = ObjectPooler::Instance.get())
    if (engine::SceneObject* mark = m_TimerOpText.get()) pool->CreatePool(*mark, kMarkPoolSize);
  ShowTime();
}

void CountdownTimer::OnFrame() {
  if (!isGameRunning || inputHeld_) return;
  // During a rewind the controller sets the clock back each frame; counting down on top of that
  // could run the clock out in the middle of a rewind, which gives time back.
  if (Globals::s_Rewinding) return;
  m_RemainingTime -= engine::Time::deltaTime();
  ShowTime();
  if (m_RemainingTime <= 0.0f) {
    isGameRunning = false;
    GlobalEvents::ExecuteEvent(EventsRegister::ON_RAN_OUT_OF_TIME);
  }
}

void CountdownTimer::ShowTime() {
  if (engine::TextMesh3D* text = m_Timer.get()) text->text = std::to_string(WholeSeconds(m_RemainingTime));
}

// Does nothing without a template; the callers change the time either way.
void CountdownTimer::SpawnMark(const glm::vec4& color, const std::string& text) {
  engine::SceneObject* mark = m_TimerOpText.get();
  if (!mark) return;
  ObjectPooler* pool = ObjectPooler::Instance.get();
  if (!pool) {
    engine::Log::Error("CountdownTimer on \"" + object().name() + "\": no ObjectPooler in the scene for its marks");
    return;
  }
  // The pool is made here when a mark is wanted before the clock's start step (a revive).
  pool->CreatePool(*mark, kMarkPoolSize);
  // The mark starts a line above the clock's digits, so that it rises clear of them instead of
  // being drawn over them.
  glm::vec3 at = transform().position();
  if (engine::TextMesh3D* clockText = m_Timer.get()) {
    const engine::TextMesh3D* markText = mark->GetComponent<engine::TextMesh3D>();
    const float clockHeight = clockText->size * clockText->transform().lossyScale().y;
    const float markHeight = markText ? markText->size * mark->transform().lossyScale().y : clockHeight;
    // Half of each height separates the two centres so the texts just touch, and the gap is added
    // on top: heights 1 and 0.5 put the mark 0.85 above the clock's position.
    at = clockText->transform().position() + engine::math::kUp * (0.5f * (clockHeight + markHeight) + kMarkGap);
  }
  engine::SceneObject& spawned = pool->Spawn(*mark, at, engine::math::kIdentity, true);
  if (TimeOpText* op = spawned.GetComponent<TimeOpText>()) op->Reset(color, text);
}

// The mark shows the full amount even when less is left: 5 off a clock at 3 shows "-5" and leaves
// 0. Running out is not announced here but by the next counting frame in OnFrame.
void CountdownTimer::DeductTime(int units) {
  SpawnMark(m_DeductionColor, "-" + std::to_string(units));
  m_RemainingTime = std::max(0.0f, m_RemainingTime - static_cast<float>(units));
  ShowTime();
}

void CountdownTimer::AddTime(int extraTime) {
  SpawnMark(m_AddColor, "+" + std::to_string(extraTime));
  m_RemainingTime += static_cast<float>(extraTime);
  ShowTime();
}

int CountdownTimer::GetState() { return WholeSeconds(m_RemainingTime); }

// State 12 sets the clock to 12.0. State 0 with 0.4 s left keeps 0.4, while a clock already at or
// below zero is set to 0.
void CountdownTimer::RestoreState(int state) {
  // A sample of the last second holds 0 whole seconds; restoring that would leave a clock that
  // has run out, so the fraction still left is kept instead.
  if (state > 0 || !(m_RemainingTime > 0.0f)) m_RemainingTime = static_cast<float>(state);
  ShowTime();
}

void CountdownTimer::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState == DESTRUCTION_STATE || !moment.hasDetail) return;
  // Between the samples it counted down while the game ran (a hurt or a pickup in between is one
  // the earlier sample had not seen yet).
  const float left = moment.Timer(0, isGameRunning ? -1.0f : 0.0f);
  // Never out from a rewind: the last fraction of a second stays.
  if (left > 0.0f) m_RemainingTime = left;
  ShowTime();
}
