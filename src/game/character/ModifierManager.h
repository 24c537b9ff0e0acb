// Drives the character's modifiers (Modifier.h): at its creation it gives every modifier of
// m_Modifiers, in list order, the character system of its own object, and then calls their
// frame and physics-step hooks in the same order. The list is set in the file, not discovered:
// a modifier listed twice is initialised twice and runs twice per frame and step. Neither the
// rewind nor the game state stops the hooks; a modifier that must stand still checks itself.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Varnhal::ThirdPersonSystem {

class Modifier;
class ThirdPersonSystem;

class ModifierManager : public engine::Component {
 public:
  std::vector<engine::Ref<Modifier>> m_Modifiers;
  ThirdPersonSystem* m_System = nullptr;  // on this object

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
};

}  // namespace Varnhal::ThirdPersonSystem
