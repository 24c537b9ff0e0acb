// The base of character add-ons that are not abilities (the health pool, the climbing hand and
// foot placement): they never take control, they only need the character system and may run a
// hook every frame and every physics step beside whatever ability is active. The
// ModifierManager of the character hands each listed modifier its system and drives the hooks;
// a modifier not listed there has no system.
#pragma once

#include "engine/core/Component.h"

namespace Varnhal::ThirdPersonSystem {

class ThirdPersonSystem;

class Modifier : public engine::Component {
 public:
  ThirdPersonSystem* m_System = nullptr;

  // The operations a modifier may replace, in slot order.
  virtual void Initialize(ThirdPersonSystem* system) { m_System = system; }
  virtual void UpdateModifier() {}
  virtual void FixedUpdateModifier() {}
};

}  // namespace Varnhal::ThirdPersonSystem
