// Input as game code reads it: named buttons and axes of assets/input.json, raw keys by SDL key
// name, the mouse, touches and the cursor. Values change once per frame, when the input service
// polls (before anything else of the frame runs), and hold for the whole frame, its fixed steps
// included: GetButtonDown/GetKeyDown are true in exactly the frame in which the press was seen.
//
//   if (engine::Input::GetButtonDown("Jump")) ...
//   float h = engine::Input::GetAxis("Horizontal");   // smoothed for keys; -1 to 1
//   if (engine::Input::GetKeyDown("T")) ...
//
// A button, axis or key name that the map (or SDL) does not know reads as released / 0 and is
// reported once in the log as a warning, not on every call.
#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "engine/input/PointerEvent.h"

namespace engine {

class InputMap;

class Input {
 public:
  static bool GetButton(std::string_view buttonName);
  static bool GetButtonDown(std::string_view buttonName);
  static bool GetButtonUp(std::string_view buttonName);
  // All three at once, for one lookup of the name.
  struct ButtonState {
    bool down = false, up = false, held = false;
  };
  static ButtonState GetButtonState(std::string_view buttonName);
  // Keys move the value toward -1, 0 or 1 with the axis's sensitivity and gravity; controller
  // sticks, mouse motion and scripts give their value directly.
  static float GetAxis(std::string_view axisName);
  // Without smoothing: -1, 0 or 1 from keys, the direct value from the other sources.
  static float GetAxisRaw(std::string_view axisName);
  static bool HasButton(std::string_view buttonName);
  static bool HasAxis(std::string_view axisName);

  static bool GetKey(std::string_view keyName);
  static bool GetKeyDown(std::string_view keyName);
  static bool GetKeyUp(std::string_view keyName);
  // The same by key code (InputNames::Key), for a key asked for every frame.
  static bool GetKeyDown(int keyCode);
  static bool GetKeyUp(int keyCode);

  // Mouse buttons: 0 left, 1 right, 2 middle. Positions in screen pixels, origin top left.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec2 mousePosition();
  static glm::vec2 mouseDelta();  // since the previous frame, pixels, y down

  // Touches of this frame, scripted pointers included; one that ended stays for its last frame.
  static int touchCount();
  static Touch GetTouch(int index);

  static glm::vec2 screenSize();

  // The cursor: locked to the window (relative motion, as for a camera) and shown or hidden.
  static void SetCursorLocked(bool locked);
  static bool cursorLocked();
  static void SetCursorVisible(bool visible);
  static bool cursorVisible();

  // The map: LoadMap reads assets/input.json and throws InputMapError on a bad file.
  static void LoadMap();
  static void SetMap(const InputMap& map);
  static const InputMap& map();
};

}  // namespace engine
