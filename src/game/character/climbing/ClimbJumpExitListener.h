// A listener on the exit of a climb jump, kept for one jump at a time. The ladder and the wall
// climb each reset themselves when the climb jump that took the character off them ends; they
// listen from enabling to disabling and follow the character's climb jump if it changes.
#pragma once

#include "engine/core/MethodArg.h"
#include "engine/core/Object.h"
#include "game/character/climbing/ClimbJump.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbJumpExitListener {
 public:
  // Calls owner->onExit() whenever jump's exit event fires, for as long as the owner lives; nothing
  // for a null jump. Listening again to the same jump changes nothing.
  template <class Owner>
  void Listen(ClimbJump* jump, Owner* owner, void (Owner::*onExit)()) {
    if (jump_.get() == jump) return;
    Stop();
    if (!jump) return;
    engine::Ref<Owner> self(owner);
    handle_ = jump->OnExitEvent.AddListener([self, onExit](const engine::MethodArg&) {
      if (Owner* o = self.get()) (o->*onExit)();
    });
    jump_ = jump;
  }

  void Stop() {
    if (ClimbJump* j = jump_.get()) j->OnExitEvent.RemoveListener(handle_);
    jump_ = nullptr;
    handle_ = -1;
  }

 private:
  engine::Ref<ClimbJump> jump_;
  int handle_ = -1;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
