// The seam through which the character system brings the character back to life: when a rewind
// restores an ALIVE sample over a DEAD one, or the level restarts. The death handling (which
// turns the character into a ragdoll and back) implements it on the character object; the
// system finds it there by type. Without one on the object the system revives what it owns
// itself: it takes the ALIVE state and enables itself and the animator again.
#pragma once

namespace Varnhal::ThirdPersonSystem {

class CharacterReviver {
 public:
  virtual ~CharacterReviver() = default;
  // Undoes a death: the ragdoll off, the character system and its animator on, ALIVE recorded.
  virtual void Revive() = 0;
};

}  // namespace Varnhal::ThirdPersonSystem
