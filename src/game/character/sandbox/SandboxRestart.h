// The test ground's restart key: a press of the "Reload" button publishes ON_RESTART_LEVEL, so
// the character comes back to its start and the game controller reloads the scene. It saves
// playing back the way up after a fall into the water.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Varnhal::ThirdPersonSystem {

class SandboxRestart : public engine::Component {
 public:
  std::string m_Button = "Reload";

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
};

}  // namespace Varnhal::ThirdPersonSystem
