// A platform that shuttles between two marks at m_Speed (times the slow-motion scale), turning at
// each within m_DestCheckRadii, and only while the character is within range (50 units). Its
// heading is its rewind state (0 toward the end mark, 1 back toward the start): after a rewind it
// heads the way it was heading at that moment.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class Transform;
}

class BiDirMovement : public TimeRewindable {
 public:
  engine::Ref<engine::Transform> m_StartPoint;
  engine::Ref<engine::Transform> m_EndPoint;
  float m_Speed = 2.0f;
  float m_DestCheckRadii = 0.1f;
  glm::vec3 m_OriginalDirection{0.0f};
  glm::vec3 m_FlippedDirection{0.0f};
  glm::vec3 m_CurrentDirection{0.0f};

  int GetState() override;
  void RestoreState(int state) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;
};
