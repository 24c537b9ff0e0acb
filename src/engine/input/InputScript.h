// Input scripts (--input-script FILE) and recordings (--record-input FILE): a JSON array of
// actions in time order, each stamped with "frame": N (frames since start-up, the first frame is
// 0) or "time": S (seconds of unscaled time since start-up) and carrying one action:
//
//   {"frame": 10, "press": "Jump"}            {"frame": 12, "release": "Jump"}
//   {"time": 0.5, "key_down": "T"}            {"time": 1.5, "key_up": "T"}
//   {"frame": 0, "axis": "Horizontal", "value": 1.0}
//   {"frame": 60, "tap": "PauseButton"}
//   {"frame": 70, "pointer_down": "Jump"}     {"frame": 80, "pointer_up": "Jump"}
//   {"frame": 90, "drag": "Joystick", "by": [0, 100], "frames": 10}
//   {"frame": 99, "tap_at": [0.5, 0.5]}
//   {"frame": 5, "pointer_down_at": [0.2, 0.8], "pointer": 0}   (and pointer_move_at, pointer_up_at)
//
// Buttons and axes are names of the input map, keys SDL key names, and tap, pointer_down,
// pointer_up and drag name the object of a canvas element. Screen points are normalised (0 to 1,
// origin top left); a drag's "by" is in the canvas's reference pixels with +y up, and it keeps
// holding until a pointer_up on the same element. An entry may carry a "comment".
//
// Parse checks everything that does not need a scene and throws one InputScriptError naming the
// file, the action's index and line and what is wrong; element names are checked once the first
// scene exists (CheckElements).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/InputAction.h"

namespace engine {

class InputMap;

struct InputScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class InputScript {
 public:
  static InputScript Parse(const std::string& text, const std::string& fileName, const InputMap& map);
  static InputScript Load(const std::string& path, const InputMap& map);

  const std::string& fileName() const { return fileName_; }
  const std::vector<InputAction>& actions() const { return actions_; }

  // Throws InputScriptError for the first action whose element name `known` rejects.
  void CheckElements(const std::function<bool(const std::string&)>& known) const;

  // One action as a line of a script file, stamped with its frame (or time).
  static std::string ToJson(const InputAction& action);
  // "FILE: action [I] at line L: " for messages about an action.
  std::string Where(const InputAction& action) const;

 private:
  std::string fileName_;
  std::vector<InputAction> actions_;
};

}  // namespace engine
