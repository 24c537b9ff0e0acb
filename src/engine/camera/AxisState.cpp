#include "engine/camera/AxisState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/input/Input.h"

namespace engine {

void AxisState::Validate() {
  // An empty or reversed range leaves Value unbounded and keeps fmod from dividing by zero.
  if (m_MaxValue <= m_MinValue) return;
  if (m_Wrap) {
    const float range = m_MaxValue - m_MinValue;
    // fmod keeps the sign, hence the second fold: in -180 to 180, -190 gives -10, then 350, and
    // ends at 170.
    Value = m_MinValue + std::fmod(std::fmod(Value - m_MinValue, range) + range, range);
  } else {
    Value = std::clamp(Value, m_MinValue, m_MaxValue);
  }
}

bool AxisState::Update(float dt) {
  if (!m_InputAxisName.empty()) m_InputAxisValue = Input::GetAxis(m_InputAxisName);
  const float before = Value;
  const float input = m_InvertInput ? -m_InputAxisValue : m_InputAxisValue;
  Value += input * m_MaxSpeed * dt;
  Validate();
  // An input too large to integrate (a wild value set from code) is no turn at all, rather than
  // a heading of infinity that every later frame would inherit.
  if (!std::isfinite(Value)) Value = before;
  return Value != before;
}

void AxisState::Describe(Fields& f) {
  f("Value", Value);
  f("m_MaxSpeed", m_MaxSpeed);
  f("m_InputAxisName", m_InputAxisName);
  f("m_InvertInput", m_InvertInput);
  f("m_MinValue", m_MinValue);
  f("m_MaxValue", m_MaxValue);
  f("m_Wrap", m_Wrap);
  if (f.reading()) f.Require(m_MaxValue > m_MinValue, "m_MaxValue", "must be above m_MinValue");
}

}  // namespace engine
