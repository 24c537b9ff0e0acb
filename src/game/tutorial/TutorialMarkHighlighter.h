// Pulses the see-through markers of the tutorial (the circles on the ground that say "stand
// here"): every frame the curve, sampled along the game time, gives the markers' alpha. All the
// markers listed share the look, as one material would, so they pulse together.
#pragma once

#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class MeshRenderer;
}

class TutorialMarkHighlighter : public engine::Component {
 public:
  // The markers drawn with the shared marker look; its "ref_alpha" is their colour's alpha.
  std::vector<engine::Ref<engine::MeshRenderer>> m_TutMat;
  engine::AnimationCurve m_Curve;
  float m_SampleScale = 0.4f;
  float m_AlphaClamp = 0.5f;

  // The alpha the markers get at a game time.
  float AlphaAt(double gameTime) const;

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
};
