// A shot of an IntervaleBasedShooting: from where it is switched on it flies at m_Speed along
// m_Direction and goes out when it has flown more than m_MaxDistance or hits the character. Its
// rewind state is whether it is out (1) or not (0).
#pragma once

#include <glm/glm.hpp>

#include "game/timecontrol/TimeRewindable.h"

class Projectile : public TimeRewindable {
 public:
  float m_MaxDistance = 10.0f;
  glm::vec3 m_InitialPos{0.0f};
  float m_Speed = 1.0f;
  glm::vec3 m_Direction{0.0f, 0.0f, 1.0f};

  int GetState() override;
  void RestoreState(int state) override;

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnFrame() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};
