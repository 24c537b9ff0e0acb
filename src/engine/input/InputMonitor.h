// A diagnostic component that writes named-button presses and releases and axis changes to the
// log (and so to the run's trace), to check a binding or a script by looking at the log:
//   {"type": "InputMonitor", "buttons": ["Jump"], "axes": ["Horizontal"]}
// Empty lists watch every button or axis of the input map.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class InputMonitor : public Component {
 public:
  std::vector<std::string> buttons;
  std::vector<std::string> axes;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;

 private:
  std::vector<float> last_;
};

}  // namespace engine
