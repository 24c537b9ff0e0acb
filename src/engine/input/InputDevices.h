// The physical devices of a windowed run, through SDL: keyboard, mouse, touch screen and game
// controllers (opened when plugged in, closed when pulled out). SDL's events arrive through the
// input service as the window pumps them and are handed to the input state as raw changes and
// pointer events. Each frame the device layer also applies the game's cursor wishes and tells
// the input state the window's size in pixels.
#pragma once

#include <cstdint>
#include <map>

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class InputState;

class InputDevices {
 public:
  InputDevices();
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  void OnEvent(const SDL_Event& event, InputState& state);
  void BeginFrame(InputState& state);
  int controllerCount() const { return static_cast<int>(controllers_.size()); }

 private:
  int PointerFor(int64_t finger, bool allocate);
  float pixelScale_ = 1.0f;  // drawable pixels per window unit (high-density screens)
  bool controllersReady_ = false;
  std::map<int, _SDL_GameController*> controllers_;  // by joystick instance id
  std::map<int64_t, int> fingers_;                   // SDL finger id -> pointer id
  bool cursorApplied_ = false;
  bool appliedLocked_ = false;
  bool appliedVisible_ = true;
};

}  // namespace engine
