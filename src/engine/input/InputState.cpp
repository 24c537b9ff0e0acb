/*
 * Turns queued raw changes and pointer events into one settled view per frame. Push and
 * PushPointer fill queues; Poll drops the last frame's edges, runs the queues through Apply,
 * RefreshButtons and ApplyPointer, latches the switches and then works out the axes. The per-name
 * arrays run parallel to the map's buttons and axes, so they have to be resized whenever the map
 * changes. Key input is kept apart from the other sources throughout, because the two are recorded
 * differently in changes_.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace engine {
namespace {

// The value of larger magnitude; the first on a tie, so that sources combine in a fixed order.
float Larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// The other axis of the same stick, which PadValue needs for the stick's length; -1 when there is
// none.
int StickPartner(int axis) {
  // SDL: 0 leftx, 1 lefty, 2 rightx, 3 righty, 4 and 5 the triggers.
  switch (axis) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    default: return -1;
  }
}

}  // namespace

InputState& InputState::Get() {
  static InputState state;
  return state;
}

// A failed load still stores an empty map, so map_ is no longer null and later calls neither retry
// the file nor log the error again.
const InputMap& InputState::map() {
  if (!map_) {
    try {
      map_ = std::make_shared<const InputMap>(InputMap::Load(InputMap::DefaultPath()));
    } catch (const InputMapError& e) {
      Log::Error(e.what());
      map_ = std::make_shared<const InputMap>();
    }
    Resize();
  }
  return *map_;
}

// The arrays are cleared before Resize because resizing alone would keep old values at indexes
// that now belong to other names. Device state such as keys_ stays. A null map empties the arrays,
// and the next call to map() loads the default one.
void InputState::SetMap(std::shared_ptr<const InputMap> map) {
  map_ = std::move(map);
  warned_.clear();
  buttons_.clear();
  nonKeyButtons_.clear();
  keyAxis_.clear();
  axis_.clear();
  axisRaw_.clear();
  nonKeyAxis_.clear();
  Resize();
}

void InputState::Resize() {
  size_t nb = map_ ? map_->buttons().size() : 0;
  size_t na = map_ ? map_->axes().size() : 0;
  buttons_.resize(nb);
  nonKeyButtons_.resize(nb, false);
  keyAxis_.resize(na, 0.0f);
  axis_.resize(na, 0.0f);
  axisRaw_.resize(na, 0.0f);
  nonKeyAxis_.resize(na, 0.0f);
}

// The local pointer keeps the map alive while everything else goes back to its initial value,
// screen size, cursor wishes and reported names included.
void InputState::Reset() {
  auto map = map_;
  *this = InputState();
  map_ = std::move(map);
  Resize();
}

void InputState::SetScreenSize(glm::vec2 size) {
  // Keeps the previous size when an edge is below 1, since ApplyPointer divides by it.
  if (size.x >= 1 && size.y >= 1) screenSize_ = size;
}

void InputState::Push(RawInput change) { queue_.push_back(std::move(change)); }
void InputState::PushPointer(const PointerEvent& event) { pointerQueue_.push_back(event); }

void InputState::Record(InputAction::Kind kind, std::string name, float value) {
  InputAction a;
  a.kind = kind;
  a.name = std::move(name);
  a.value = value;
  changes_.push_back(std::move(a));
}

void InputState::Poll(float dt) {
  map();  // make sure the per-name arrays exist
  // Edges go before anything is applied, so those seen after this call all come from this batch.
  for (auto& [code, s] : keys_) s.ClearEdges();
  for (auto& s : mouse_) s.ClearEdges();
  for (auto& s : buttons_) s.ClearEdges();
  changes_.clear();
  polledPointers_.clear();
  mouseDelta_ = {0.0f, 0.0f};
  // A touch that ended in the last poll has been visible for one frame and goes now. The rest
  // start as Stationary with no movement until an event of this batch says otherwise.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0.0f, 0.0f};
  }

  // Sources may push while we apply (never today, but a swap keeps the walk safe).
  std::vector<RawInput> queue;
  queue.swap(queue_);
  for (const RawInput& change : queue) {
    Apply(change);
    // Refreshed after each change and not once at the end: a press and release in one batch would
    // otherwise cancel out and leave a named button without edges. Motion and script axes feed no
    // button.
    if (change.kind != RawInput::Kind::MouseMotion && change.kind != RawInput::Kind::ScriptAxis) RefreshButtons();
  }
  std::vector<PointerEvent> pointers;
  pointers.swap(pointerQueue_);
  for (const PointerEvent& p : pointers) ApplyPointer(p);

  // Held is taken from the final live state, so a key pressed and released within the batch reads
  // down and up but not held.
  for (auto& [code, s] : keys_) s.Latch();
  for (auto& s : mouse_) s.Latch();
  for (auto& s : buttons_) s.Latch();
  UpdateAxes(dt);
}

void InputState::Apply(const RawInput& c) {
  switch (c.kind) {
    case RawInput::Kind::Key:
      if (c.scripted) {
        // Tracked even if the key was already live, because ReleaseKeys looks here to decide which
        // keys to leave down.
        if (c.down)
          scriptKeys_.insert(c.code);
        else
          scriptKeys_.erase(c.code);
      }
      // Set returns false when the state does not change, so a repeated down gives no new edge and
      // no second record.
      if (keys_[c.code].Set(c.down)) {
        std::string name = InputNames::KeyName(c.code);
        if (!name.empty()) Record(c.down ? InputAction::Kind::KeyDown : InputAction::Kind::KeyUp, name);
      }
      break;
    case RawInput::Kind::MouseButton:
      if (c.code >= 0 && c.code < InputNames::kMouseButtons) mouse_[c.code].Set(c.down);
      break;
    case RawInput::Kind::MouseMotion:
      mousePosition_ = c.position;
      // Movements add up while the position is replaced: deltas of (3, 0) and (2, -1) in one poll
      // give (5, -1).
      mouseDelta_ += c.delta;
      break;
    case RawInput::Kind::PadButton:
      if (c.code >= 0 && c.code < InputNames::kPadButtons) pads_[c.device].buttons[c.code] = c.down;
      break;
    case RawInput::Kind::PadAxis:
      if (c.code >= 0 && c.code < InputNames::kPadAxes)
        pads_[c.device].axes[c.code] = math::Clamp(c.value, -1.0f, 1.0f);
      break;
    case RawInput::Kind::PadRemoved: pads_.erase(c.device); break;
    case RawInput::Kind::ScriptButton: scriptButtons_[c.name] = c.down; break;
    case RawInput::Kind::ScriptAxis: scriptAxes_[c.name] = c.value; break;
    case RawInput::Kind::ReleaseKeys:
      for (auto& [code, s] : keys_) {
        // The script test comes first, so Set never touches a key that the script holds.
        if (scriptKeys_.count(code) || !s.Set(false)) continue;
        std::string name = InputNames::KeyName(code);
        if (!name.empty()) Record(InputAction::Kind::KeyUp, name);
      }
      for (auto& s : mouse_) s.Set(false);
      break;
  }
}

// Rebuilds each named button from all its sources. A button stays live until the last source lets
// go: with a key and a pad button both held, lifting the pad button records a Release but gives no
// up edge.
void InputState::RefreshButtons() {
  const auto& bindings = map_->buttons();
  const float threshold = map_->triggerThreshold();
  for (size_t i = 0; i < bindings.size(); ++i) {
    const ButtonBinding& b = bindings[i];
    bool byKey = false;
    for (int k : b.keys) {
      auto it = keys_.find(k);
      if (it != keys_.end() && it->second.live) byKey = true;
    }
    bool other = false;
    for (int m : b.mouseButtons) other |= mouse_[m].live;
    for (auto& [id, pad] : pads_) {
      for (int pb : b.padButtons) other |= pad.buttons[pb];
      for (int pa : b.padTriggers) other |= pad.axes[pa] > threshold;
    }
    if (auto it = scriptButtons_.find(b.name); it != scriptButtons_.end()) other |= it->second;

    buttons_[i].Set(byKey || other);
    // Keys are left out of this record because Apply already lists them as KeyDown and KeyUp.
    if (other != nonKeyButtons_[i]) {
      nonKeyButtons_[i] = other;
      Record(other ? InputAction::Kind::Press : InputAction::Kind::Release, b.name);
    }
  }
}

// The strongest value among the connected pads, after dead zone, scale and inversion. On a tie the
// pad with the lowest id wins, as pads_ is ordered.
float InputState::PadValue(const AxisBinding& a) const {
  if (a.padAxis < 0) return 0.0f;
  float best = 0.0f;
  for (auto& [id, pad] : pads_) {
    float v = pad.axes[a.padAxis];
    if (InputNames::IsTrigger(a.padAxis)) {
      // Rescaled so that the value starts from 0 at the edge of the dead zone: with a dead zone of
      // 0.2, 0.6 becomes 0.4 / 0.8 = 0.5.
      v = v <= a.deadZone ? 0.0f : (v - a.deadZone) / (1.0f - a.deadZone);
    } else {
      // Radial dead zone over the whole stick, so that a diagonal is not cut to an axis.
      int partner = StickPartner(a.padAxis);
      float other = partner >= 0 ? pad.axes[partner] : 0.0f;
      float m = std::sqrt(v * v + other * other);
      // With a dead zone of 0 or more this also catches a centred stick, which would divide by
      // zero below. For v 0.3, other 0.4 and dead zone 0.2, m is 0.5 and the result 0.6 * 0.375 =
      // 0.225. The cap at 1 matters in the corners, where m can exceed 1.
      if (m <= a.deadZone)
        v = 0.0f;
      else
        v = v / m * std::min(1.0f, (m - a.deadZone) / (1.0f - a.deadZone));
    }
    v *= a.scale * (a.invert ? -1.0f : 1.0f);
    best = Larger(best, v);
  }
  return best;
}

void InputState::UpdateAxes(float dt) {
  const auto& bindings = map_->axes();
  // A negative dt would push the key values away from their target.
  dt = std::max(0.0f, dt);
  for (size_t i = 0; i < bindings.size(); ++i) {
    const AxisBinding& a = bindings[i];
    auto held = [&](const std::vector<int>& keys) {
      for (int k : keys)
        if (auto it = keys_.find(k); it != keys_.end() && it->second.live) return true;
      return false;
    };
    // Opposite keys held together cancel to 0, so the value then falls back by gravity.
    float target = (held(a.positiveKeys) ? 1.0f : 0.0f) - (held(a.negativeKeys) ? 1.0f : 0.0f);
    float& v = keyAxis_[i];
    if (target != 0.0f) {
      // Snap drops a value of the opposite sign at once: from -0.5 towards 1 with a step of 0.3 it
      // gives 0.3 instead of -0.2.
      if (a.snap && v * target < 0.0f) v = 0.0f;
      v = math::MoveTowards(v, target, a.sensitivity * dt);
    } else {
      v = math::MoveTowards(v, 0.0f, a.gravity * dt);
    }

    float other = PadValue(a);
    if (a.mouseAxis == 0) other = Larger(other, mouseDelta_.x * a.mouseSensitivity);
    // Mouse deltas grow downwards, so the sign is flipped to make upward motion positive.
    if (a.mouseAxis == 1) other = Larger(other, -mouseDelta_.y * a.mouseSensitivity);
    if (auto it = scriptAxes_.find(a.name); it != scriptAxes_.end()) other = Larger(other, it->second);
    // A NaN kept here would differ from itself in the test below and be recorded every frame.
    other = std::isfinite(other) ? std::clamp(other, -a.range, a.range) : 0.0f;

    axis_[i] = Larger(v, other);
    // Raw uses the key target without smoothing; the other sources are the same in both.
    axisRaw_[i] = Larger(target, other);
    if (other != nonKeyAxis_[i]) {
      nonKeyAxis_[i] = other;
      Record(InputAction::Kind::Axis, a.name, other);
    }
  }
}

// heldPointers_ decides which events count: a second down, or a move or up without a down, returns
// early and reaches neither polledPointers_ nor changes_.
void InputState::ApplyPointer(const PointerEvent& e) {
  auto touch =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.pointerId; });
  bool isTouch = e.pointerId != PointerEvent::kMouse;
  InputAction a;
  a.pointer = e.pointerId;
  // Stored as a fraction of the screen: (640, 360) on 1280x720 becomes (0.5, 0.5).
  a.point = glm::dvec2(e.position) / glm::dvec2(screenSize_);
  switch (e.phase) {
    case PointerEvent::Phase::Down:
      if (heldPointers_.count(e.pointerId)) return;  // a second down without an up: not a new pointer
      heldPointers_[e.pointerId] = e.position;
      if (isTouch) {
        if (touch != touches_.end()) touches_.erase(touch);  // ended this frame and down again
        touches_.push_back({e.pointerId, e.position, {0.0f, 0.0f}, TouchPhase::Began});
      }
      a.kind = InputAction::Kind::PointerDownAt;
      break;
    case PointerEvent::Phase::Move:
      if (!heldPointers_.count(e.pointerId)) return;
      heldPointers_[e.pointerId] = e.position;
      if (isTouch && touch != touches_.end()) {
        touch->deltaPosition += e.position - touch->position;
        touch->position = e.position;
        // A finger that lands and moves in the same frame stays Began, so its start is not lost.
        if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
      }
      a.kind = InputAction::Kind::PointerMoveAt;
      break;
    case PointerEvent::Phase::Up:
      if (!heldPointers_.erase(e.pointerId)) return;
      if (isTouch && touch != touches_.end()) {
        touch->deltaPosition += e.position - touch->position;
        touch->position = e.position;
        // The touch stays in the list until the next Poll, so that game code can see it end.
        touch->phase = TouchPhase::Ended;
      }
      a.kind = InputAction::Kind::PointerUpAt;
      break;
  }
  polledPointers_.push_back(e);
  changes_.push_back(std::move(a));
}

InputState::Edge InputState::Key(int keycode) const {
  // Uses find because operator[] would insert an entry; a key never seen reads as not held.
  auto it = keys_.find(keycode);
  return it == keys_.end() ? Edge{} : it->second.edge();
}

InputState::Edge InputState::MouseButton(int button) const {
  if (button < 0 || button >= InputNames::kMouseButtons) return {};
  return mouse_[button].edge();
}

InputState::Edge InputState::Button(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return {};
  return buttons_[index].edge();
}

float InputState::Axis(int index) const {
  return index < 0 || index >= static_cast<int>(axis_.size()) ? 0.0f : axis_[index];
}

float InputState::AxisRaw(int index) const {
  return index < 0 || index >= static_cast<int>(axisRaw_.size()) ? 0.0f : axisRaw_[index];
}

}  // namespace engine
