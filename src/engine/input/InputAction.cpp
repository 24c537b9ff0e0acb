/*
 * Translates each action kind to the key that names it in script and recording files. These
 * strings are part of the file format, so changing one affects existing files. The final return
 * covers values outside the enum.
 */
#include "engine/input/InputAction.h"

namespace engine {

const char* InputAction::KeyOf(Kind kind) {
  switch (kind) {
    case Kind::Press: return "press";
    case Kind::Release: return "release";
    case Kind::KeyDown: return "key_down";
    case Kind::KeyUp: return "key_up";
    case Kind::Axis: return "axis";
    case Kind::Tap: return "tap";
    case Kind::PointerDown: return "pointer_down";
    case Kind::PointerUp: return "pointer_up";
    case Kind::Drag: return "drag";
    case Kind::TapAt: return "tap_at";
    case Kind::PointerDownAt: return "pointer_down_at";
    case Kind::PointerMoveAt: return "pointer_move_at";
    case Kind::PointerUpAt: return "pointer_up_at";
  }
  return "press";
}

}  // namespace engine
