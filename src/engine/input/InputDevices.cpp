/*
 * Turns SDL events into raw changes and pointer events for InputState, and applies the cursor
 * state back to SDL. OnEvent filters and converts one event at a time, while BeginFrame refreshes
 * the pixel scale and screen size that those conversions use. Two tables carry identity between
 * events: open controllers by instance id, and touching fingers by pointer id. Left mouse clicks
 * and drags go out twice, as raw input for bindings and as pointer events.
 */
#include "engine/input/InputDevices.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// SDL numbers the buttons left, middle, right, while the engine uses left 0, right 1, middle 2, so
// the mapping is spelled out. -1 makes OnEvent drop the button.
int MouseIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

}  // namespace

InputDevices::InputDevices() {
  // A failure here costs only controller support: controllersReady_ stays false, device-added
  // events are ignored, and keyboard, mouse and touch go on working.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("input: game controllers are not available: ") + SDL_GetError());
    return;
  }
  controllersReady_ = true;
  // Controllers already plugged in announce themselves with device-added events on the first pump.
}

InputDevices::~InputDevices() {
  // Controllers must be closed while their subsystem is still running, so this comes before
  // SDL_QuitSubSystem.
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
  controllers_.clear();
  if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (cursorApplied_ && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
  }
}

// Gives a finger the same small pointer id from touch to lift. With fingers on ids 0 and 1,
// lifting the first frees 0; the next finger takes 0 while the other keeps 1. Without allocate, an
// unknown finger gives -1.
int InputDevices::PointerFor(int64_t finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The lowest free id, as touch screens number their fingers.
  for (int id = 0;; ++id) {
    bool used = false;
    for (auto& [f, p] : fingers_) used |= p == id;
    if (!used) return fingers_[finger] = id;
  }
}

void InputDevices::OnEvent(const SDL_Event& e, InputState& state) {
  using Phase = PointerEvent::Phase;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat sends further key-down events while a key is held; passing them on would
      // report presses that did not happen.
      if (e.key.repeat) break;
      RawInput r;
      r.kind = RawInput::Kind::Key;
      r.code = e.key.keysym.sym;
      r.down = e.type == SDL_KEYDOWN;
      state.Push(r);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
      int b = MouseIndex(e.button.button);
      if (b < 0) break;
      RawInput r;
      r.kind = RawInput::Kind::MouseButton;
      r.code = b;
      r.down = e.type == SDL_MOUSEBUTTONDOWN;
      state.Push(r);
      // Only the left button acts as a pointer. SDL reports window units, so at a pixelScale_ of 2
      // a click at (100, 50) becomes pixel (200, 100).
      if (b == 0) {
        glm::vec2 p(static_cast<float>(e.button.x) * pixelScale_, static_cast<float>(e.button.y) * pixelScale_);
        state.PushPointer({r.down ? Phase::Down : Phase::Up, PointerEvent::kMouse, p});
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      RawInput r;
      r.kind = RawInput::Kind::MouseMotion;
      r.position = {static_cast<float>(e.motion.x) * pixelScale_, static_cast<float>(e.motion.y) * pixelScale_};
      r.delta = {static_cast<float>(e.motion.xrel) * pixelScale_, static_cast<float>(e.motion.yrel) * pixelScale_};
      state.Push(r);
      // Moves are sent as pointer events only while the left button is held, so plain hovering
      // changes the mouse position without producing a drag.
      if (e.motion.state & SDL_BUTTON_LMASK) state.PushPointer({Phase::Move, PointerEvent::kMouse, r.position});
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (!controllersReady_) break;
      // In this event "which" is a device index, but in the removal, button and axis events it is
      // the instance id. The table is keyed by instance id so that those later events find their
      // controller.
      SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
      // A controller that is already open must not be opened again, as the table keeps one handle
      // per id and closes it once.
      if (id < 0 || controllers_.count(id)) break;
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) {
        Log::Warning(std::string("input: cannot open a game controller: ") + SDL_GetError());
        break;
      }
      controllers_[id] = c;
      const char* name = SDL_GameControllerName(c);
      Log::Info(std::string("input: game controller connected: ") + (name ? name : "unnamed"));
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = controllers_.find(e.cdevice.which);
      if (it == controllers_.end()) break;
      SDL_GameControllerClose(it->second);
      controllers_.erase(it);
      // Tells the state which device is gone, since no release events can be expected for buttons
      // held when it was unplugged.
      RawInput r;
      r.kind = RawInput::Kind::PadRemoved;
      r.device = e.cdevice.which;
      state.Push(r);
      Log::Info("input: game controller disconnected");
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (!controllers_.count(e.cbutton.which)) break;
      RawInput r;
      r.kind = RawInput::Kind::PadButton;
      r.device = e.cbutton.which;
      r.code = e.cbutton.button;
      r.down = e.type == SDL_CONTROLLERBUTTONDOWN;
      state.Push(r);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (!controllers_.count(e.caxis.which)) break;
      RawInput r;
      r.kind = RawInput::Kind::PadAxis;
      r.device = e.caxis.which;
      r.code = e.caxis.axis;
      // Scales SDL's signed 16-bit range to about -1 to 1; a reading of 16384 becomes roughly 0.5.
      // Dead zones are not applied here.
      r.value = static_cast<float>(e.caxis.value) / 32767.0f;
      state.Push(r);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a finger going down may claim an id. A motion or lift from a finger whose start was
      // not seen gives -1 and is dropped.
      int id = PointerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      // SDL gives finger positions as fractions of the window: (0.5, 0.25) on a 1920 by 1080
      // screen is pixel (960, 270).
      glm::vec2 p = glm::vec2(e.tfinger.x, e.tfinger.y) * state.screenSize();
      Phase phase = e.type == SDL_FINGERDOWN ? Phase::Down : e.type == SDL_FINGERUP ? Phase::Up : Phase::Move;
      state.PushPointer({phase, id, p});
      // The id is released after the Up event has been pushed, so the lift still carries the
      // pointer id of its touch.
      if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window has the focus never reach us.
        RawInput r;
        r.kind = RawInput::Kind::ReleaseKeys;
        state.Push(r);
      }
      break;
    default: break;
  }
}

void InputDevices::BeginFrame(InputState& state) {
  // The window's video layer is up exactly while a window is open; it keeps the screen current.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  pixelScale_ = Screen::pixelDensity();
  state.SetScreenSize(Screen::size());
  // Calls SDL only when a cursor setting differs from what was last applied, or on the first frame
  // with video. A locked cursor is hidden whatever cursorVisible says, and the stored visibility
  // takes effect again on unlocking.
  if (!cursorApplied_ || appliedLocked_ != state.cursorLocked || appliedVisible_ != state.cursorVisible) {
    SDL_SetRelativeMouseMode(state.cursorLocked ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(state.cursorVisible && !state.cursorLocked ? SDL_ENABLE : SDL_DISABLE);
    appliedLocked_ = state.cursorLocked;
    appliedVisible_ = state.cursorVisible;
    cursorApplied_ = true;
  }
}

}  // namespace engine
