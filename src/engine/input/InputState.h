// The state behind engine::Input: what every source (devices, input scripts, code) has fed in,
// turned once per frame into the frame's view of keys, named buttons, axes, mouse and touches.
//
// Sources Push raw changes at any time; Poll (once per frame, by the input service) applies them
// in the order they came and latches the result, so that a down or up edge holds for exactly the
// frame in which it was seen, fixed steps included, and a press and release that both fall
// between two polls still give one down and one up. Poll also lists what changed, as script
// actions, for the recorder: raw keys as key_down/key_up, every other source of a named button
// (mouse, controller, script) as press/release, the non-key part of each axis as axis values, and
// pointers as pointer_*_at.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/InputAction.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputNames.h"
#include "engine/input/PointerEvent.h"

namespace engine {

// One raw change from a source.
struct RawInput {
  enum class Kind {
    Key,           // code = SDL keycode, down
    MouseButton,   // code = 0 left, 1 right, 2 middle, 3 x1, 4 x2; down
    MouseMotion,   // position (pixels), delta (pixels, y down)
    PadButton,     // device = controller instance id, code = SDL controller button, down
    PadAxis,       // device, code = SDL controller axis, value in [-1, 1] (triggers 0 to 1)
    PadRemoved,    // device
    ScriptButton,  // name, down
    ScriptAxis,    // name, value
    ReleaseKeys,   // every key and mouse button up (the window lost focus), except the script's
  };
  Kind kind = Kind::Key;
  int code = 0;
  int device = 0;
  bool down = false;
  float value = 0;
  glm::vec2 position{0.0f, 0.0f};
  glm::vec2 delta{0.0f, 0.0f};
  std::string name;
  bool scripted = false;  // a Key from the input script, not from the keyboard
};

class InputState {
 public:
  struct Edge {
    bool held = false;
    bool down = false;  // went down since the previous poll
    bool up = false;    // went up since the previous poll
  };

  static InputState& Get();

  // The map in use; the first use without one loads assets/input.json (a bad file is logged
  // and leaves an empty map).
  const InputMap& map();
  void SetMap(std::shared_ptr<const InputMap> map);
  bool hasMap() const { return map_ != nullptr; }

  // Forgets every held input, device and pending change; keeps the map.
  void Reset();

  void Push(RawInput change);
  void PushPointer(const PointerEvent& event);
  // Applies what was pushed since the previous poll. `dt` is the unscaled time since then.
  void Poll(float dt);

  // The view of the last poll.
  Edge Key(int keycode) const;
  Edge MouseButton(int button) const;
  Edge Button(int index) const;  // index into map().buttons()
  float Axis(int index) const;
  float AxisRaw(int index) const;
  glm::vec2 mousePosition() const { return mousePosition_; }
  glm::vec2 mouseDelta() const { return mouseDelta_; }
  const std::vector<Touch>& touches() const { return touches_; }
  const std::vector<PointerEvent>& pointerEvents() const { return polledPointers_; }
  const std::vector<InputAction>& changes() const { return changes_; }  // frame stamps unset
  // Pointers held now (down and not up yet), with their last positions.
  const std::map<int, glm::vec2>& heldPointers() const { return heldPointers_; }

  // Screen size in pixels, for normalised points (the window sets it; 1280x720 without one).
  glm::vec2 screenSize() const { return screenSize_; }
  void SetScreenSize(glm::vec2 size);

  // True the first time a name is reported missing (missing names are warned about once a run).
  bool FirstWarning(const std::string& key) { return warned_.insert(key).second; }

  // Cursor wishes of the game; the device layer applies them.
  bool cursorLocked = false;
  bool cursorVisible = true;

 private:
  struct Switch {
    bool live = false;
    bool held = false;
    bool down = false;
    bool up = false;
    bool Set(bool on) {
      if (on == live) return false;
      live = on;
      (on ? down : up) = true;
      return true;
    }
    void Latch() { held = live; }
    void ClearEdges() { down = up = false; }
    Edge edge() const { return {held, down, up}; }
  };
  struct Pad {
    bool buttons[InputNames::kPadButtons] = {};
    float axes[InputNames::kPadAxes] = {};
  };

  void Apply(const RawInput& change);
  void ApplyPointer(const PointerEvent& event);
  void RefreshButtons();
  void UpdateAxes(float dt);
  float PadValue(const AxisBinding& axis) const;
  void Resize();
  void Record(InputAction::Kind kind, std::string name, float value = 0);

  std::shared_ptr<const InputMap> map_;
  std::vector<RawInput> queue_;
  std::vector<PointerEvent> pointerQueue_;

  std::unordered_map<int, Switch> keys_;
  // Keys the input script holds down: another window taking the focus does not lift them.
  std::unordered_set<int> scriptKeys_;
  Switch mouse_[InputNames::kMouseButtons];
  std::map<int, Pad> pads_;  // by controller instance id, ordered so that runs are repeatable
  std::map<std::string, bool, std::less<>> scriptButtons_;
  std::map<std::string, float, std::less<>> scriptAxes_;

  std::vector<Switch> buttons_;      // per map button
  std::vector<bool> nonKeyButtons_;  // per map button: held by a source other than keys
  std::vector<float> keyAxis_;       // per map axis: the smoothed key value
  std::vector<float> axis_;
  std::vector<float> axisRaw_;
  std::vector<float> nonKeyAxis_;  // per map axis: the last non-key value recorded

  glm::vec2 mousePosition_{0.0f, 0.0f};
  glm::vec2 mouseDelta_{0.0f, 0.0f};
  std::vector<Touch> touches_;
  std::vector<PointerEvent> polledPointers_;
  std::map<int, glm::vec2> heldPointers_;
  std::vector<InputAction> changes_;
  glm::vec2 screenSize_{1280.0f, 720.0f};
  std::set<std::string> warned_;
};

}  // namespace engine
