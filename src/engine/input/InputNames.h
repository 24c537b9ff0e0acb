// Names of physical inputs as data files spell them: keyboard keys by their SDL key names ("T",
// "Space", "Left Shift", "Escape"; case does not matter), game-controller buttons and axes by
// SDL's game-controller names ("a", "leftshoulder", "righttrigger", "leftx"), and mouse buttons
// ("left", "right", "middle", "x1", "x2").
#pragma once

#include <string>
#include <string_view>

namespace engine {

class InputNames {
 public:
  static constexpr int kNone = -1;
  static constexpr int kMouseButtons = 5;  // left, right, middle, x1, x2
  static constexpr int kPadButtons = 32;   // room for every SDL game-controller button
  static constexpr int kPadAxes = 8;       // room for every SDL game-controller axis

  // SDL keycode of a key name; kNone for an unknown name. Lookups are cached.
  static int Key(std::string_view name);
  // The SDL key name of a keycode ("T", "Left Shift"); empty for a key without a name.
  static std::string KeyName(int keycode);

  static int PadButton(std::string_view name);    // SDL_GameControllerButton, or kNone
  static int PadAxis(std::string_view name);      // SDL_GameControllerAxis, or kNone
  static bool IsTrigger(int padAxis);             // the two analogue triggers (0 to 1)
  static int MouseButton(std::string_view name);  // 0 left, 1 right, 2 middle, 3 x1, 4 x2; or kNone
};

}  // namespace engine
