/*
 * Resets the level's shared counters when the component is created and then adds up the clear time
 * frame by frame. Counting waits for the first RUNNING state heard on the bus.
 */
#include "game/gameplay/PlayerStats.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(PlayerStats);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void PlayerStats::Describe(engine::Fields& f) { f("isGameRunning", isGameRunning); }

void PlayerStats::OnCreate() {
  Globals::gClearTime = 0.0f;
  Globals::gRewindUsage = 0;
  Globals::gTimeSaved = 0.0f;
  Globals::gDamages = 0;
  GlobalEvents::AddEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
                         Bound(this, [](PlayerStats& s, engine::SceneObject*, const EventParam& p) {
                           // The flag is only ever raised here. Later states do not lower it, so a
                           // pause has to hold the clock through a zero deltaTime.
                           if (p.Get<EGameState>(EGameState::INITIALIZING) == EGameState::RUNNING)
                             s.isGameRunning = true;
                         }));
}

void PlayerStats::OnFrame() {
  if (isGameRunning) Globals::gClearTime += engine::Time::deltaTime();
}
