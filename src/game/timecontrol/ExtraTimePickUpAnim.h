// Makes a pickup pulse: its local scale grows and shrinks in width and depth by a wave curve
// sampled along game time; its height never changes. The curve is sampled at
// (game time x m_CurveSamplingScale) modulo the number of its keys, so a wave of n keys is laid
// out over times 0 to n.
#pragma once

#include <glm/glm.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Component.h"

class ExtraTimePickUpAnim : public engine::Component {
 public:
  engine::AnimationCurve m_Wave;
  float m_AnimScaler = 2.0f;          // scale added at a wave value of 1
  float m_CurveSamplingScale = 0.5f;  // curve time per second of game time
  glm::vec3 m_OriginalScale{1.0f};    // the local scale before the first frame

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
};
