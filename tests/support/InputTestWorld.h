// A headless test world with the input service: actions from code take effect at the next frame.
#pragma once

#include <memory>
#include <string>

#include "engine/input/InputService.h"
#include "support/TestWorld.h"

namespace testing_support {

class InputTestWorld : public TestWorld {
 public:
  explicit InputTestWorld(engine::InputService::Options options = {}) {
    auto service = std::make_unique<engine::InputService>(options);
    input = service.get();
    engine().AddService(std::move(service));
  }
  engine::InputService* input = nullptr;

  // The stick, from the next frame on (x is the camera's right, y its forward).
  void Stick(float x, float y) {
    input->SetAxis("Horizontal", x);
    input->SetAxis("Vertical", y);
  }
  // A press of one frame, seen by the abilities in the next frame's physics step.
  void Tap(const std::string& button) {
    input->Press(button);
    Step();
    input->Release(button);
  }
};

}  // namespace testing_support
