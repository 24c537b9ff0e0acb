/*
 * Turns blend progress into the incoming camera's weight, and reads and checks the blend's
 * settings.
 */
#include "engine/camera/CameraBlendDefinition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

float CameraBlendDefinition::Evaluate(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (m_Style) {
    case CameraBlendStyle::Cut: return 1.0f;
    // At t = 0.25 this is 0.0625 * 2.5, about 0.16.
    case CameraBlendStyle::EaseInOut: return t * t * (3 - 2 * t);
    case CameraBlendStyle::EaseIn: return 1.0f - std::cos(t * math::kPi * 0.5f);
    case CameraBlendStyle::EaseOut: return std::sin(t * math::kPi * 0.5f);
    case CameraBlendStyle::HardIn: return t * t * t;
    // HardIn mirrored: at t = 0.5 it has reached 0.875, where HardIn is at 0.125.
    case CameraBlendStyle::HardOut: return 1.0f - (1 - t) * (1 - t) * (1 - t);
    case CameraBlendStyle::Linear: return t;
  }
  return t;
}

void CameraBlendDefinition::Describe(Fields& f) {
  f("m_Style", m_Style);
  f("m_Time", m_Time);
  if (f.reading()) f.Require(m_Time >= 0, "m_Time", "must not be negative");
}

}  // namespace engine
