// The input map (assets/input.json): which keys, mouse buttons and game-controller buttons drive
// each named button, and which keys, mouse motion and controller axes drive each named axis.
//
//   {"version": 1,
//    "triggerThreshold": 0.5,
//    "buttons": {"Jump": {"keys": ["Space"], "mouse": [], "gamepad": ["a"]}, ...},
//    "axes": {"Horizontal": {"negative": ["A", "Left"], "positive": ["D", "Right"],
//                            "gravity": 3, "sensitivity": 3, "snap": true,
//                            "gamepad": "leftx", "deadZone": 0.2, "invert": false, "scale": 1},
//             "Mouse X": {"mouse": "x", "mouseSensitivity": 0.1, "gamepad": "rightx"}, ...}}
//
// A button's "gamepad" list takes controller buttons and the two triggers ("lefttrigger"), which
// count as held beyond triggerThreshold. An axis from keys moves toward -1, 0 or 1 at
// "sensitivity" units per second and falls back at "gravity"; with "snap" it jumps to 0 first
// when the opposite key is pressed. Controller sticks have a radial dead zone and are rescaled
// beyond it; "invert" flips the controller axis (SDL's y axes point down). "mouse": "y" is
// upward motion, in pixels times "mouseSensitivity". "range" caps the axis either way, whatever
// feeds it (default 1, or the scale; a mouse axis 10000 pixels' worth).
//
// A bad file is refused with one InputMapError naming the file and the field.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct InputMapError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ButtonBinding {
  std::string name;
  std::vector<int> keys;          // SDL keycodes
  std::vector<int> mouseButtons;  // 0 left, 1 right, 2 middle, 3 x1, 4 x2
  std::vector<int> padButtons;    // SDL game-controller buttons
  std::vector<int> padTriggers;   // SDL game-controller trigger axes
};

struct AxisBinding {
  std::string name;
  std::vector<int> negativeKeys;
  std::vector<int> positiveKeys;
  float gravity = 3.0f;      // units per second back to 0 when no key is held
  float sensitivity = 3.0f;  // units per second toward the held key's direction
  bool snap = true;
  int padAxis = -1;               // SDL game-controller axis, or -1
  float deadZone = 0.2f;          // of the stick's deflection (0 to 1)
  float scale = 1.0f;             // controller value multiplier
  bool invert = false;            // negate the controller value
  int mouseAxis = -1;             // 0 x (right), 1 y (up), or -1
  float mouseSensitivity = 0.1f;  // axis units per pixel of motion
  // The largest value the axis takes, either way: every source (keys, controller, mouse, script,
  // code) is held to it, so that one wild value cannot send a camera to infinity.
  float range = 1.0f;
};

class InputMap {
 public:
  static std::string DefaultPath();  // assets/input.json
  // Parses a map; throws InputMapError("FILE: FIELD: what is wrong").
  static InputMap Parse(const std::string& text, const std::string& fileName);
  static InputMap Load(const std::string& path);

  const std::string& fileName() const { return fileName_; }
  const std::vector<ButtonBinding>& buttons() const { return buttons_; }
  const std::vector<AxisBinding>& axes() const { return axes_; }
  int FindButton(std::string_view name) const;  // index into buttons(), or -1
  int FindAxis(std::string_view name) const;    // index into axes(), or -1
  float triggerThreshold() const { return triggerThreshold_; }

 private:
  std::string fileName_;
  std::vector<ButtonBinding> buttons_;
  std::vector<AxisBinding> axes_;
  float triggerThreshold_ = 0.5f;
  // Indices by name: the game asks for a few dozen buttons every frame.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> buttonIndex_, axisIndex_;
};

}  // namespace engine
