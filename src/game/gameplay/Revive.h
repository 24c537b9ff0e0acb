// Bringing the character back after a game over: on DO_SETUP_FOR_REVIVE it picks the spawn point
// nearest to where the character died (the earlier one on a tie; where it is, if it is not dead),
// hands its position over the scene reload in Globals and asks for the reload; in the reloaded
// scene, on REVIVE_PLAYER_ON_SPAWN_POSITION, it puts the character there. A level without spawn
// points revives at the character's start.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class Revive : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> m_SpawnPoints;  // hidden before the first frame
  engine::Ref<engine::SceneObject> character;

  void onRevive();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;

 private:
  void Respawn();

  glm::vec3 startPosition_{0.0f};  // the character's position when the level was built
};
