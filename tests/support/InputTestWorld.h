// A headless test world with the input service: actions from code take effect at the next frame.
#pragma once

#include <memory>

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
};

}  // namespace testing_support
