// One action of an input script or recording (--input-script, --record-input): what happens
// and when. In files it is a JSON object such as {"frame": 30, "press": "Jump"} (see InputScript.h).
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct InputAction {
  enum class Kind {
    Press,          // "press": named button down
    Release,        // "release": named button up
    KeyDown,        // "key_down": raw key down (SDL key name)
    KeyUp,          // "key_up"
    Axis,           // "axis" + "value": a named axis holds the value until set again
    Tap,            // "tap": pointer down and up on a canvas element's centre
    PointerDown,    // "pointer_down": pointer down on a canvas element's centre, held
    PointerUp,      // "pointer_up": that pointer lifted where it is
    Drag,           // "drag" + "by" + "frames": press on the centre, move over N frames, keep holding
    TapAt,          // "tap_at": tap at a normalised screen point
    PointerDownAt,  // "pointer_down_at" + "pointer": a pointer down at a normalised screen point
    PointerMoveAt,  // "pointer_move_at" + "pointer"
    PointerUpAt,    // "pointer_up_at" + "pointer"
  };

  Kind kind = Kind::Press;
  bool atTime = false;  // stamped with "time" (seconds of unscaled time) instead of "frame"
  int64_t frame = 0;
  double time = 0;
  std::string name;  // button, key, axis or canvas element
  float value = 0;   // axis value
  // tap_at and *_at: normalised screen point (0 to 1, origin top left);
  // drag: movement in the canvas's reference pixels, +x right and +y up.
  // Doubles, so that a recorded pixel position comes back as the same float.
  glm::dvec2 point{0.0, 0.0};
  int frames = 0;   // drag duration in frames
  int pointer = 0;  // pointer id of the *_at actions
  int index = -1;   // position in its file (0-based), -1 when made in code
  int line = 0;     // line in its file, 0 when made in code

  static const char* KeyOf(Kind kind);  // the file key: "press", "key_down", ...
  bool TargetsElement() const {
    return kind == Kind::Tap || kind == Kind::PointerDown || kind == Kind::PointerUp || kind == Kind::Drag;
  }
};

}  // namespace engine
