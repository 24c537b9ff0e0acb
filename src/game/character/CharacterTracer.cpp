/*
 * Finds the tagged character once, keeps a reference to it and, while a trace is being written,
 * records its state after each simulated step. The text is built by a static function that only
 * reads the character system, so tracing does not change the run.
 */
#include "game/character/CharacterTracer.h"

#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem {

// After the physics world (rank 100), so that each line holds the step's outcome.
ENGINE_REGISTER_SCENE_SYSTEM(Varnhal::ThirdPersonSystem::CharacterTracer, 150);

void CharacterTracer::AfterSimulate() {
  if (!engine::Trace::enabled()) return;
  // Looking up the tag at each step would be waste in a scene without a character, so after a
  // failed search the object count must change before the next one.
  if (!character_ && (!searched_ || scene().objects().size() != objectCount_)) {
    searched_ = true;
    objectCount_ = scene().objects().size();
    if (engine::SceneObject* player = scene().FindWithTag("Player"))
      character_ = player->GetComponent<ThirdPersonSystem>();
  }
  if (ThirdPersonSystem* system = character_.get()) engine::Trace::Record(Describe(*system));
}

std::string CharacterTracer::Describe(const ThirdPersonSystem& system) {
  const glm::vec3 p = system.transform().position();
  // A character without a body reports zero velocity, so the record keeps the same members.
  const glm::vec3 v = system.m_Rigidbody ? system.m_Rigidbody->velocity() : glm::vec3(0.0f);
  // With no active ability the record holds a bare null, not a quoted name.
  const ThirdPersonAbility* a = system.ActiveAbility();
  std::string out = "\"player\": {\"pos\": " + engine::Trace::Vec3(p.x, p.y, p.z) +
                    ", \"vel\": " + engine::Trace::Vec3(v.x, v.y, v.z) +
                    ", \"ability\": " + (a ? engine::Trace::Quote(a->TypeName()) : std::string("null")) +
                    ", \"grounded\": " + (system.IsGrounded ? "true" : "false") +
                    ", \"rewind\": " + (system.m_CurrentRewindState == ERewindState::ALIVE ? "\"ALIVE\"" : "\"DEAD\"") +
                    "}";
  return out;
}

}  // namespace Varnhal::ThirdPersonSystem
