// A death volume: the character ("Player") entering it dies at once ("EVENT_DEATH_IMPACT"), its
// ragdoll launched at m_ImpulseDirection times m_ImpulseScaler (world space). Nothing happens
// during a rewind; an entry under way at the moment a rewind ends on kills as it did then
// (CharacterStays).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/timecontrol/CharacterStays.h"

class DeathImpact : public engine::Component {
 public:
  float m_ImpulseScaler = 1.0f;
  glm::vec3 m_ImpulseDirection{0.0f};

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override { stays_.Clear(); }

 private:
  void Kill();

  CharacterStays stays_;
};
