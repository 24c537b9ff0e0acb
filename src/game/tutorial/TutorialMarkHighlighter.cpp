/*
 * Once per frame, computes one alpha from the curve and writes it to each listed renderer that
 * still exists.
 */
#include "game/tutorial/TutorialMarkHighlighter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

ENGINE_REGISTER_COMPONENT(TutorialMarkHighlighter);

void TutorialMarkHighlighter::Describe(engine::Fields& f) {
  f("m_TutMat", m_TutMat);
  f("m_Curve", m_Curve);
  f("m_SampleScale", m_SampleScale);
  f("m_AlphaClamp", m_AlphaClamp);
}

float TutorialMarkHighlighter::AlphaAt(double gameTime) const {
  const int keys = m_Curve.length();
  // An empty curve would make fmod divide by zero and give NaN.
  if (keys == 0) return 0.0f;
  // Wraps at the key count: with 3 keys and a scale of 0.4, 10 s gives 4, which wraps to 1.
  const auto x = static_cast<float>(std::fmod(gameTime * m_SampleScale, static_cast<double>(keys)));
  return std::clamp(m_Curve.Evaluate(x), 0.0f, std::max(0.0f, m_AlphaClamp));
}

void TutorialMarkHighlighter::OnFrame() {
  const float alpha = AlphaAt(engine::Time::time());
  for (auto& marker : m_TutMat)
    if (engine::MeshRenderer* r = marker.get()) r->color.a = alpha;
}
