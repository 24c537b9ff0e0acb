/*
 * Turns script actions into raw input and pointer events on the InputState, in the frame they fall
 * due. Apply runs once a frame: it moves running drags, applies queued actions, then takes script
 * actions from next_ on until one isn't due. ApplyAction does the translation, asking the scene's
 * PointerTarget where a named element is. held_ ties an element to the pointer pressing it, and
 * drags_ refers to those holds by name and pointer id.
 */
#include "engine/input/InputScriptPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputNames.h"
#include "engine/input/InputState.h"
#include "engine/input/PointerTarget.h"

namespace engine {

using Kind = InputAction::Kind;

// With frames of 0.25 s, time 0.5 gives frame 2 and time 0.6 gives ceil(2.4), frame 3.
int64_t InputScriptPlayer::FrameAt(double time, double frameTime) {
  // A stamp written in decimals ("103.6") is a hair off the frame boundary it means.
  double f = std::ceil(time / frameTime - 1e-9);
  // Written as a negated comparison so that NaN lands here too, along with infinity from a frame
  // time of 0. Casting such values to an integer would be undefined.
  if (!(f < 0x1p62)) return INT64_C(1) << 62;  // never, in any run
  return f < 0 ? 0 : static_cast<int64_t>(f);
}

void InputScriptPlayer::Apply(int64_t frame, double time, double dt, Scene* scene, InputState& state) {
  // Drags first, so that a pointer_up in the frame a drag ends lifts it at its end point.
  for (auto it = drags_.begin(); it != drags_.end();) {
    auto held = held_.find(it->element);
    // The hold is gone, or the element has been pressed again with another pointer, so this drag
    // has nothing left to move.
    if (held == held_.end() || held->second.pointerId != it->pointerId) {
      it = drags_.erase(it);
      continue;
    }
    // The position is computed from the start, not added up, so it ends exactly on start + delta
    // even if frames were skipped. A 10-frame drag begun at frame 90 presses there, is a tenth of
    // the way at 91 and arrives at 100.
    int64_t k = std::min<int64_t>(frame - it->startFrame, it->frames);
    if (k > 0) {
      glm::vec2 p = it->start + it->delta * (static_cast<float>(k) / static_cast<float>(it->frames));
      held->second.position = p;
      state.PushPointer({PointerEvent::Phase::Move, it->pointerId, p});
    }
    // Only the movement ends; the entry in held_ stays, and the pointer remains down until a
    // pointer_up.
    it = k >= it->frames ? drags_.erase(it) : it + 1;
  }

  std::vector<InputAction> queued;
  queued.swap(queued_);
  for (const InputAction& a : queued) ApplyAction(a, frame, scene, state);

  const auto& actions = script_.actions();
  while (next_ < actions.size()) {
    const InputAction& a = actions[next_];
    // A small margin: a time stamp on a frame boundary belongs to the frame that starts there.
    const bool counted = !a.atTime || fixedFrameTime_ > 0;
    // For a time stamp without a fixed frame time this value is meaningless, and `counted` keeps
    // it from being used.
    const int64_t dueFrame = a.atTime ? FrameAt(a.time, fixedFrameTime_) : a.frame;
    bool due = counted ? frame >= dueFrame : time + 1e-6 >= a.time;
    // Stops instead of looking further, which keeps the listed order even if a later action is
    // already due.
    if (!due) break;
    // Late means that it could have run in an earlier frame. With dt 0.016 and a stamp of 1.0, a
    // clock of 1.010 is on time and 1.020 is late.
    bool late = counted ? frame > dueFrame : time - a.time > dt + 1e-6;
    if (late && !warnedLate_) {
      warnedLate_ = true;
      Log::Warning(script_.Where(a) + "is due at " +
                   (a.atTime ? "time " + std::to_string(a.time) : "frame " + std::to_string(a.frame)) +
                   " but waited for the actions listed before it until frame " + std::to_string(frame) +
                   " (list the actions in time order)");
    }
    ApplyAction(a, frame, scene, state);
    ++next_;
  }
}

// Sets *out only when it returns true. A missing element is warned about once per name, since the
// same name may recur many times in a script.
bool InputScriptPlayer::Centre(const InputAction& a, Scene* scene, glm::vec2* out) {
  PointerTarget* target = PointerTarget::For(scene);
  std::optional<glm::vec2> c = target ? target->ElementCentre(a.name) : std::nullopt;
  if (c) {
    *out = *c;
    return true;
  }
  std::string why = target ? "no active canvas element \"" + a.name + "\"" : "no canvas to find \"" + a.name + "\" on";
  if (warned_.insert(a.name).second)
    Log::Warning("input script: " + why + " in scene \"" + (scene ? scene->name() : std::string("none")) + "\"; \"" +
                 InputAction::KeyOf(a.kind) + "\" (action [" + std::to_string(a.index) + "]) is skipped");
  return false;
}

// held_ is searched as well as the state, so two presses applied in the same frame get different
// ids whether or not the state counts the first one yet.
int InputScriptPlayer::FreePointer(const InputState& state) const {
  for (int id = PointerEvent::kScriptBase;; ++id) {
    bool used = state.heldPointers().count(id) > 0;
    for (auto& [name, h] : held_) used |= h.pointerId == id;
    if (!used) return id;
  }
}

void InputScriptPlayer::ApplyAction(const InputAction& a, int64_t frame, Scene* scene, InputState& state) {
  auto raw = [&](RawInput::Kind kind) {
    RawInput r;
    r.kind = kind;
    r.name = a.name;
    r.value = a.value;
    return r;
  };
  // A point of [0.5, 0.5] on a 1280 by 720 screen becomes (640, 360).
  auto screenPoint = [&]() { return glm::vec2(a.point * glm::dvec2(state.screenSize())); };
  using Phase = PointerEvent::Phase;

  switch (a.kind) {
    case Kind::Press:
    case Kind::Release: {
      RawInput r = raw(RawInput::Kind::ScriptButton);
      r.down = a.kind == Kind::Press;
      state.Push(std::move(r));
      break;
    }
    case Kind::KeyDown:
    case Kind::KeyUp: {
      int code = InputNames::Key(a.name);
      if (code == InputNames::kNone) break;  // refused when the script was read
      RawInput r = raw(RawInput::Kind::Key);
      r.code = code;
      r.down = a.kind == Kind::KeyDown;
      r.scripted = true;
      state.Push(std::move(r));
      break;
    }
    case Kind::Axis: state.Push(raw(RawInput::Kind::ScriptAxis)); break;
    case Kind::Tap: {
      glm::vec2 c;
      if (!Centre(a, scene, &c)) break;
      int id = FreePointer(state);
      // Down and up go out together, so a tap is never entered in held_.
      state.PushPointer({Phase::Down, id, c});
      state.PushPointer({Phase::Up, id, c});
      break;
    }
    case Kind::PointerDown:
    case Kind::Drag: {
      glm::vec2 c;
      // The hold is tested first: pressing an element that is already held does nothing and gives
      // no warning.
      if (held_.count(a.name) || !Centre(a, scene, &c)) break;
      int id = FreePointer(state);
      held_[a.name] = {id, c};
      state.PushPointer({Phase::Down, id, c});
      if (a.kind == Kind::Drag) {
        PointerTarget* target = PointerTarget::For(scene);
        // With a scale of 2, "by": [0, 100] becomes a delta of (0, -200), upwards on the screen.
        float scale = target ? target->ReferenceScale() : 1.0f;
        // Reference pixels are +y up; the screen's y points down.
        glm::vec2 delta(static_cast<float>(a.point.x) * scale, -static_cast<float>(a.point.y) * scale);
        // At least one frame, because Apply divides by this number and queued actions have not
        // been through Parse.
        drags_.push_back({a.name, id, c, delta, frame, std::max(1, a.frames)});
      }
      break;
    }
    case Kind::PointerUp: {
      auto it = held_.find(a.name);
      if (it == held_.end()) break;  // its press found no element
      // Lifts at the last position a drag step stored, not back at the element's centre.
      state.PushPointer({Phase::Up, it->second.pointerId, it->second.position});
      held_.erase(it);
      break;
    }
    case Kind::TapAt: {
      int id = FreePointer(state);
      glm::vec2 p = screenPoint();
      state.PushPointer({Phase::Down, id, p});
      state.PushPointer({Phase::Up, id, p});
      break;
    }
    case Kind::PointerDownAt: state.PushPointer({Phase::Down, a.pointer, screenPoint()}); break;
    case Kind::PointerMoveAt: state.PushPointer({Phase::Move, a.pointer, screenPoint()}); break;
    case Kind::PointerUpAt: state.PushPointer({Phase::Up, a.pointer, screenPoint()}); break;
  }
}

}  // namespace engine
