// F1 in the window shows or hides the debug drawing of the climbing searches: the ledge search's
// capsules, rays and hits, the free-space test and the predicted arcs of the climb jump. It sits
// on the character and switches drawGizmos on every climbing ability of the scene together with
// the engine's debug lines.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class GizmoSwitch : public engine::Component {
 public:
  std::string m_Key = "F1";
  bool m_On = false;

  void SetGizmos(bool on);

  void OnStart() override;
  void OnFrame() override;
  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
