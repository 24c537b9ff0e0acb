// A developer's read-out on the canvas (the rewind controller's record size, ...): its object's
// graphics are drawn only while read-outs are switched on. F2 switches every read-out on or off
// at once, for the rest of the run; they start off, so a player never sees them.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class DebugReadout : public engine::Component {
 public:
  // The raw key that switches the read-outs.
  static constexpr const char* kToggleKey = "F2";

  static bool shown() { return s_Shown; }
  static void SetShown(bool shown) { s_Shown = shown; }
  // Off, as a fresh process starts (ProcessState::ResetAll).
  static void Reset() {
    s_Shown = false;
    s_ToggledFrame = -1;
  }

  void OnStart() override;
  void OnFrame() override;

 private:
  void Apply();

  static inline bool s_Shown = false;
  // One press switches once, however many read-outs hear it.
  static inline int64_t s_ToggledFrame = -1;
};
