/*
 * Works in two halves joined by Globals::revivePosition, because the scene is reloaded between
 * them. onRevive chooses a position, stores it and asks for the reload; Respawn then moves the
 * character of the new scene there and resets the stored value. startPosition_ is the fallback
 * both for measuring distances and for the final position.
 */
#include "game/gameplay/Revive.h"

#include <glm/glm.hpp>
#include <glm/gtx/string_cast.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/gameplay/DamageSys.h"

ENGINE_REGISTER_COMPONENT(Revive);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void Revive::Describe(engine::Fields& f) {
  f("m_SpawnPoints", m_SpawnPoints);
  f("character", character);
}

void Revive::OnCreate() {
  // Taken at creation, before Respawn can move the character, so it stays the level's own start.
  if (character) startPosition_ = character->transform().position();
  // At creation: the game controller publishes the respawn from its own start step.
  GlobalEvents::AddEvent(EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION,
                         Bound(this, [](Revive& r, engine::SceneObject*, const EventParam&) { r.Respawn(); }));
}

void Revive::OnStart() {
  // The markers are hidden, but their transforms are still read when onRevive measures distances.
  for (auto& point : m_SpawnPoints)
    if (point) point->object().SetActive(false);
  GlobalEvents::AddEvent(EventsRegister::DO_SETUP_FOR_REVIVE,
                         Bound(this, [](Revive& r, engine::SceneObject*, const EventParam&) { r.onRevive(); }));
}

void Revive::onRevive() {
  // From where the character died, not from where its body has got to since.
  glm::vec3 from = startPosition_;
  if (engine::SceneObject* c = character.get()) {
    from = c->transform().position();
    if (const DamageSys* damage = c->GetComponent<DamageSys>(); damage && damage->dead())
      from = damage->deathPosition();
  }
  int best = -1;
  float bestDistance = 0.0f;
  for (int i = 0; i < static_cast<int>(m_SpawnPoints.size()); ++i) {
    if (!m_SpawnPoints[i]) continue;
    const float d = glm::distance(from, m_SpawnPoints[i]->position());
    // A best of -1 means none chosen yet, so the first point that exists is taken at whatever
    // distance. After that the strict comparison keeps the earlier of equals: distances 8, 3, 3
    // choose index 1.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  glm::vec3 position = startPosition_;
  if (best >= 0) {
    position = m_SpawnPoints[best]->position();
    engine::Log::Info("spawn position index " + std::to_string(best));
  } else {
    // Without spawn points the character comes back where the level starts it.
    engine::Log::Info("spawn position: none in the level, reviving at the start");
  }
  // Both globals are written before the event goes out, because its handling may begin the reload
  // that needs them.
  Globals::revivePosition = position;
  Globals::pendingRevive = true;
  GlobalEvents::ExecuteEvent(EventsRegister::RELOAD_SCENE_TO_REVIVE);
}

void Revive::Respawn() {
  engine::Log::Info("ReviveCS : respawning at position " + glm::to_string(Globals::revivePosition));
  // Setting the transform teleports the character's body with it.
  if (character) character->transform().SetPosition(Globals::revivePosition);
  // The reset comes last, as the log line and the move above still read the stored position.
  Globals::revivePosition = glm::vec3(0.0f);
}
