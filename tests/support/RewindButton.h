// The rewind button as tests press it: it goes down (or up) during the next frame only, as a
// device reports it, straight into a rewind controller.
#pragma once

#include "game/timecontrol/TimeRewindController.h"
#include "support/TestWorld.h"

namespace testing_support {

class RewindButton {
 public:
  void Attach(TimeRewindController& controller) {
    controller.SetRewindInputSource([this] { return TimeRewindController::RewindInput{press_, release_}; });
  }
  void Press(TestWorld& world) {
    press_ = true;
    world.Step();
    press_ = false;
  }
  void Release(TestWorld& world) {
    release_ = true;
    world.Step();
    release_ = false;
  }

 private:
  bool press_ = false;
  bool release_ = false;
};

}  // namespace testing_support
