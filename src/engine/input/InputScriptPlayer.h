// Plays an input script: at the start of each frame, the actions that are due become raw input
// (named buttons and axes as script sources, keys as key events) and pointer events (element
// actions at the element's centre as the scene's canvas reports it). Drags move their pointer a
// step each frame. Actions made in code (Queue) are applied at the next frame, before the
// script's. An action never goes before those listed ahead of it: when a "frame" and a "time"
// stamp are out of order for the run's frame length, the later-listed one waits (with a warning).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/InputAction.h"
#include "engine/input/InputScript.h"

namespace engine {

class InputState;
class Scene;

class InputScriptPlayer {
 public:
  InputScriptPlayer() = default;
  explicit InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

  void Queue(const InputAction& action) { queued_.push_back(action); }
  // In a run whose every frame lasts `seconds` (headless, --frame-dt), "time" stamps are turned
  // into frames once, exactly, instead of being compared with a sum of frame times.
  void SetFixedFrameTime(double seconds) { fixedFrameTime_ = seconds; }
  // The first frame that starts at or after `time` in a run of fixed frames of `frameTime`.
  static int64_t FrameAt(double time, double frameTime);
  // `frame` and `time` are the frame number and unscaled time at the start of this frame, `dt`
  // the length of the previous frame.
  void Apply(int64_t frame, double time, double dt, Scene* scene, InputState& state);
  bool finished() const { return next_ >= script_.actions().size() && drags_.empty() && queued_.empty(); }

 private:
  struct Drag {
    std::string element;
    int pointerId;
    glm::vec2 start;
    glm::vec2 delta;  // screen pixels
    int64_t startFrame;
    int frames;
  };
  struct Held {
    int pointerId;
    glm::vec2 position;
  };

  void ApplyAction(const InputAction& a, int64_t frame, Scene* scene, InputState& state);
  bool Centre(const InputAction& a, Scene* scene, glm::vec2* out);
  int FreePointer(const InputState& state) const;

  InputScript script_;
  size_t next_ = 0;
  std::vector<InputAction> queued_;
  std::map<std::string, Held> held_;  // element name -> the script pointer holding it
  std::vector<Drag> drags_;
  std::set<std::string> warned_;
  bool warnedLate_ = false;
  double fixedFrameTime_ = 0;  // 0: frames of any length
};

}  // namespace engine
