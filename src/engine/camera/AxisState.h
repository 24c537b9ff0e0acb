// One axis of a free-look orbit, in degrees: input code writes m_InputAxisValue (or Value
// itself) each frame, and the camera integrates it at m_MaxSpeed degrees per second, wrapping
// (heading) or clamping (pitch) to its range. An axis with m_InputAxisName reads that named
// engine input axis itself.
#pragma once

#include <string>

namespace engine {

class Fields;

struct AxisState {
  float Value = 0.0f;         // degrees
  float m_MaxSpeed = 300.0f;  // degrees per second at an input of 1
  float m_InputAxisValue = 0.0f;
  std::string m_InputAxisName;  // "Mouse X", "Mouse Y"; empty: only code sets the input
  bool m_InvertInput = false;
  float m_MinValue = -180.0f;
  float m_MaxValue = 180.0f;
  bool m_Wrap = true;  // wrap around the range (heading) instead of clamping (pitch)

  // Reads the named input if it can, integrates the input over dt and keeps Value in range;
  // true if Value changed.
  bool Update(float dt);
  // Puts Value back in range.
  void Validate();
  void Describe(Fields& f);
};

}  // namespace engine
