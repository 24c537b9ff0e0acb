/*
 * Raises the character's sequence flag for one move and remembers which system it raised it on, so
 * that the release reaches the same character.
 */
#include "game/character/SequenceHold.h"

#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem {

void SequenceHold::Hold(ThirdPersonSystem* system) {
  if (!system) return;
  system_ = system;
  system->IsSequencePlaying = true;
  held_ = true;
}

void SequenceHold::Release() {
  // A second release finds held_ false and does nothing, so the destructor may follow an explicit
  // one.
  if (held_)
    if (ThirdPersonSystem* s = system_.get()) s->IsSequencePlaying = false;
  held_ = false;
  system_ = nullptr;
}

}  // namespace Varnhal::ThirdPersonSystem
