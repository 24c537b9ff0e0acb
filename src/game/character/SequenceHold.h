// The character's sequence flag (ThirdPersonSystem::IsSequencePlaying) and the hold that a timed
// move takes on it. A climbing move raises the flag while one of its timed sequences or smooth
// placements moves the character, and the other climbing code leaves the character alone while it
// is raised: anyone reads it, only a hold raises and lowers it (and the character system clears
// it when it starts), so a move that ends any way, finished, exited or stopped, lets go of it, and
// never lowers a flag another move raised.
#pragma once

#include "engine/core/Object.h"

namespace Varnhal::ThirdPersonSystem {

class SequenceHold;
class ThirdPersonSystem;

class SequenceFlag {
 public:
  operator bool() const { return raised_; }

 private:
  friend class SequenceHold;
  friend class ThirdPersonSystem;
  SequenceFlag& operator=(bool raised) {
    raised_ = raised;
    return *this;
  }
  bool raised_ = false;
};

class SequenceHold {
 public:
  SequenceHold() = default;
  SequenceHold(const SequenceHold&) = delete;
  SequenceHold& operator=(const SequenceHold&) = delete;
  ~SequenceHold() { Release(); }

  // Raises the flag of `system` (again, if it was lowered meanwhile) and holds it.
  void Hold(ThirdPersonSystem* system);
  // Lowers the flag if this hold raised it; nothing otherwise.
  void Release();
  // Whether this hold has the flag raised.
  operator bool() const { return held_; }

 private:
  engine::Ref<ThirdPersonSystem> system_;
  bool held_ = false;
};

}  // namespace Varnhal::ThirdPersonSystem
