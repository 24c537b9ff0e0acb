// How one virtual camera hands over to another: a cut, or a blend of some seconds along an
// easing curve.
#pragma once

#include "engine/core/Fields.h"

namespace engine {

enum class CameraBlendStyle {
  Cut,        // at once
  EaseInOut,  // slow, fast, slow (smoothstep)
  EaseIn,     // starts slowly
  EaseOut,    // ends slowly
  HardIn,     // starts very slowly
  HardOut,    // ends very slowly
  Linear,
};

struct CameraBlendDefinition {
  CameraBlendStyle m_Style = CameraBlendStyle::EaseInOut;
  float m_Time = 2.0f;  // seconds

  bool IsCut() const { return m_Style == CameraBlendStyle::Cut || m_Time <= 0; }
  // The blend weight of the incoming camera at progress t (0 to 1).
  float Evaluate(float t) const;
  void Describe(Fields& f);
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::CameraBlendStyle, {0, "Cut"}, {1, "EaseInOut"}, {2, "EaseIn"}, {3, "EaseOut"}, {4, "HardIn"},
                  {5, "HardOut"}, {6, "Linear"});
