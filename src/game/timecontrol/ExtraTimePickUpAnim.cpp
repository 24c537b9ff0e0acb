/*
 * Adds a looping curve value to the x and z of the scale captured at start, once per frame.
 */
#include "game/timecontrol/ExtraTimePickUpAnim.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(ExtraTimePickUpAnim);

void ExtraTimePickUpAnim::Describe(engine::Fields& f) {
  f("m_Wave", m_Wave);
  f("m_AnimScaler", m_AnimScaler);
  f("m_CurveSamplingScale", m_CurveSamplingScale);
  f.Require(std::isfinite(m_AnimScaler), "m_AnimScaler", "must be a number");
  f.Require(std::isfinite(m_CurveSamplingScale), "m_CurveSamplingScale", "must be a number");
}

void ExtraTimePickUpAnim::OnStart() { m_OriginalScale = transform().localScale(); }

void ExtraTimePickUpAnim::OnFrame() {
  // With 4 keys, a sampling scale of 0.5 and a game time of 9 seconds, 4.5 wraps to 0.5 on the
  // curve.
  const int keys = m_Wave.length();
  // A curve without keys has no wave: the pickup keeps its scale.
  const float w = keys == 0 ? 0.0f
                            : m_Wave.Evaluate(static_cast<float>(
                                  std::fmod(engine::Time::time() * m_CurveSamplingScale, static_cast<double>(keys))));
  // Built from the captured scale rather than the current one, so the offsets do not pile up from
  // frame to frame.
  transform().SetLocalScale(m_OriginalScale + glm::vec3(m_AnimScaler * w, 0.0f, m_AnimScaler * w));
}
