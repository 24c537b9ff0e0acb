/*
 * Joins the pool, the rewind controller and a small random generator for the shooters. MarkPooled
 * works on the shot that Take returns. Without a TimeRewindController, Take still returns a shot,
 * but nothing registers it for rewinding.
 */
#include "game/gameplay/hazards/ShotSetup.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/events/ObjectPooler.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeRewindable.h"

using Varnhal::ThirdPersonSystem::ObjectPooler;

engine::SceneObject* ShotSetup::Take(engine::Component& shooter, const engine::SceneObject& shotTemplate,
                                     const glm::vec3& position, const glm::quat& rotation, int poolSize) {
  ObjectPooler* pool = ObjectPooler::Instance.get();
  if (!pool) return nullptr;
  pool->CreatePool(shotTemplate, poolSize);
  engine::SceneObject& shot = pool->Spawn(shotTemplate, position, rotation, false);
  if (TimeRewindController* controller = shooter.scene().FindObjectOfType<TimeRewindController>())
    controller->AddRewindable(shot, false);
  return &shot;
}

// A shot with no TimeRewindable is left as it is.
void ShotSetup::MarkPooled(engine::SceneObject& shot) {
  if (TimeRewindable* r = shot.GetComponent<TimeRewindable>()) r->type = ERewindableType::FROM_OBJECT_POOL;
}

// Advances the caller's state in place. The state must not be zero, because zero shifts and xors
// to zero for ever. With n of 1 or less the state stays put.
int ShotSetup::Draw(uint32_t& state, int n) {
  if (n <= 1) return 0;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<int>(state % static_cast<uint32_t>(n));
}
