#include "support/TouchTranslation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/input/InputState.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "game/character/input/CameraScroller.h"
#include "game/character/input/InputManager.h"
#include "game/character/input/MobileButton.h"
#include "game/character/input/MobileInputController.h"
#include "game/character/input/MobileJoystick.h"

namespace testing_support {
namespace {

using engine::InputAction;
using Kind = InputAction::Kind;
using namespace Varnhal::ThirdPersonSystem;

// A thumb takes the stick from its centre to the rim in about three frames.
constexpr float kThumbRadiiPerSecond = 20.0f;
// The thumbs' own pointers, clear of the ones the script player hands out for element actions.
constexpr int kStickFinger = 0;
constexpr int kLookFinger = 1;

struct Emitted {
  int64_t frame;
  int order;  // among the actions of one frame, the order they were made in
  InputAction action;
};

glm::vec2 Towards(glm::vec2 from, glm::vec2 to, float maxStep) {
  const glm::vec2 d = to - from;
  const float len = glm::length(d);
  return len <= maxStep || len == 0.0f ? to : from + d / len * maxStep;
}

std::string Describe(const engine::InputScript& script, const InputAction& a) {
  std::string s = std::string(InputAction::KeyOf(a.kind)) + " \"" + a.name + "\"";
  if (a.line > 0)
    s += " at line " + std::to_string(a.line);
  else
    s += " (action [" + std::to_string(a.index) + "] of " + script.fileName() + ")";
  return s;
}

}  // namespace

TouchTranslation TranslateToTouch(const engine::InputScript& script, engine::Scene& scene, double frameDt) {
  TouchTranslation out;
  std::vector<Emitted> emitted;
  auto emit = [&](int64_t frame, InputAction a) {
    a.atTime = false;
    a.frame = std::max<int64_t>(0, frame);
    emitted.push_back({a.frame, static_cast<int>(emitted.size()), std::move(a)});
  };

  auto* controls = scene.FindObjectOfType<MobileInputController>(true);
  InputManager* input = controls ? controls->m_Character.get() : nullptr;
  if (!input) {
    out.errors.push_back(scene.name() + ": no touch layer bound to a character input");
    return out;
  }

  // The touch button of each logical button, by the input name the character gives that button.
  std::map<std::string, std::string> buttonOf;  // input name -> touch button object
  for (MobileButton* b : scene.FindObjectsOfType<MobileButton>(true)) {
    const InputButton* record = input->GetInputReference(b->m_InputReference);
    if (record && !record->InputName.empty()) buttonOf.emplace(record->InputName, b->object().name());
  }

  // Screen geometry, in the pointer layer's pixels (origin bottom left, y up), and the script's
  // normalised points (origin top left).
  const glm::vec2 screen = engine::InputState::Get().screenSize();
  auto normalised = [&](glm::vec2 p) {
    return glm::dvec2(std::clamp(p.x / screen.x, 0.0f, 1.0f), std::clamp(1.0f - p.y / screen.y, 0.0f, 1.0f));
  };
  auto pointer = [&](Kind kind, int finger, glm::vec2 at) {
    InputAction a;
    a.kind = kind;
    a.pointer = finger;
    a.point = normalised(at);
    return a;
  };

  MobileJoystick* stick = nullptr;
  CameraScroller* scroller = nullptr;
  for (MobileJoystick* j : scene.FindObjectsOfType<MobileJoystick>(true))
    if (!j->IsCameraJoystick && !stick) stick = j;
  for (CameraScroller* c : scene.FindObjectsOfType<CameraScroller>(true))
    if (!scroller) scroller = c;
  std::optional<engine::UiElementInfo> stickBase, lookArea;
  if (stick) {
    engine::RectTransform* base =
        stick->m_BackgroundRect ? stick->m_BackgroundRect.get() : stick->GetComponent<engine::RectTransform>();
    if (base) stickBase = engine::PointerInput::FindElement(scene, base->object().name());
  }
  // A camera sensitivity of 0 turns nothing, however far the thumb swipes.
  if (scroller && scroller->m_XSenstivity > 0.0f && scroller->m_YSenstivity > 0.0f)
    lookArea = engine::PointerInput::FindElement(scene, scroller->object().name());

  // The thumbs: the stick's target deflection and where the thumb has it, the look rate.
  struct Axes {
    float h = 0, v = 0, lookX = 0, lookY = 0;
  };
  std::map<int64_t, std::vector<std::pair<std::string, float>>> axisChanges;  // frame -> changes, in order
  std::map<std::string, bool> held;                                           // touch buttons the script holds down

  for (const InputAction& a : script.actions()) {
    const int64_t frame = a.atTime ? engine::InputScriptPlayer::FrameAt(a.time, frameDt) : a.frame;
    switch (a.kind) {
      case Kind::Press:
      case Kind::Release: {
        auto it = buttonOf.find(a.name);
        if (it == buttonOf.end()) {
          out.errors.push_back(Describe(script, a) + ": no touch button is bound to it");
          break;
        }
        const bool press = a.kind == Kind::Press;
        if (held[it->second] == press) break;  // a press of a held button (or a stray release) does nothing
        held[it->second] = press;
        InputAction t;
        t.kind = press ? Kind::PointerDown : Kind::PointerUp;
        t.name = it->second;
        emit(frame, t);
        break;
      }
      case Kind::Axis: {
        const bool move = a.name == "Horizontal" || a.name == "Vertical";
        const bool look = a.name == "Mouse X" || a.name == "Mouse Y";
        if ((move && !stickBase) || (look && !lookArea) || (!move && !look)) {
          out.errors.push_back(Describe(script, a) + ": " +
                               (move   ? "no stick on the touch layer"
                                : look ? "no camera area on the touch layer"
                                       : "no touch control for this axis"));
          break;
        }
        axisChanges[frame].push_back({a.name, a.value});
        break;
      }
      case Kind::KeyDown:
      case Kind::KeyUp: out.errors.push_back(Describe(script, a) + ": a key has no touch equivalent"); break;
      default: emit(frame, a); break;  // taps and pointers are already what a finger does
    }
  }

  // Frame by frame from the first axis change until both thumbs rest where the axes ask.
  if (!axisChanges.empty()) {
    const float stickRadius = stickBase ? stickBase->size.x * 0.5f * stickBase->scaleFactor : 1.0f;
    const float step = kThumbRadiiPerSecond * static_cast<float>(frameDt);
    Axes axes;
    bool stickHeld = false, lookHeld = false;
    glm::vec2 deflection{0.0f}, lookAt{0.0f};
    const int64_t last = axisChanges.rbegin()->first;
    for (int64_t f = axisChanges.begin()->first;; ++f) {
      if (auto it = axisChanges.find(f); it != axisChanges.end())
        for (const auto& [name, value] : it->second) {
          if (name == "Horizontal") axes.h = value;
          if (name == "Vertical") axes.v = value;
          if (name == "Mouse X") axes.lookX = value;
          if (name == "Mouse Y") axes.lookY = value;
        }
      glm::vec2 target(std::clamp(axes.h, -1.0f, 1.0f), std::clamp(axes.v, -1.0f, 1.0f));
      if (glm::length(target) > 1.0f) target = glm::normalize(target);  // the rim of the stick
      if (stickBase) {
        if (target == glm::vec2(0.0f)) {
          if (stickHeld)
            emit(f, pointer(Kind::PointerUpAt, kStickFinger, stickBase->center + deflection * stickRadius));
          stickHeld = false;
          deflection = glm::vec2(0.0f);
        } else if (!stickHeld) {
          // The thumb lands on the knob already pushing.
          deflection = Towards(glm::vec2(0.0f), target, step);
          emit(f, pointer(Kind::PointerDownAt, kStickFinger, stickBase->center + deflection * stickRadius));
          stickHeld = true;
        } else if (deflection != target) {
          deflection = Towards(deflection, target, step);
          emit(f, pointer(Kind::PointerMoveAt, kStickFinger, stickBase->center + deflection * stickRadius));
        }
      }
      const glm::vec2 look(axes.lookX, axes.lookY);
      if (lookArea) {
        if (look == glm::vec2(0.0f)) {
          if (lookHeld) emit(f, pointer(Kind::PointerUpAt, kLookFinger, lookAt));
          lookHeld = false;
        } else {
          // Pixels a frame for that much look at the player's camera sensitivity.
          const glm::vec2 perFrame(look.x / scroller->m_XSenstivity, look.y / scroller->m_YSenstivity);
          if (!lookHeld) {
            // The thumb rests on the area a frame before it swipes.
            lookAt = lookArea->center;
            emit(f - 1, pointer(Kind::PointerDownAt, kLookFinger, lookAt));
            lookHeld = true;
          }
          glm::vec2 next = lookAt + perFrame;
          if (next.x < lookArea->min.x || next.x > lookArea->max.x || next.y < lookArea->min.y ||
              next.y > lookArea->max.y) {
            // Out of room: lift the thumb and put it back on the middle for the next swipe.
            emit(f, pointer(Kind::PointerUpAt, kLookFinger, lookAt));
            lookAt = lookArea->center - perFrame * 0.5f;
            emit(f, pointer(Kind::PointerDownAt, kLookFinger, lookAt));
          } else {
            lookAt = next;
            emit(f, pointer(Kind::PointerMoveAt, kLookFinger, lookAt));
          }
        }
      }
      // A look left on at the end keeps swiping for a minute, longer than any run here.
      const bool lookDone = look == glm::vec2(0.0f) || f >= last + static_cast<int64_t>(60.0 / frameDt);
      if (f >= last && deflection == target && lookDone) break;
    }
  }

  std::stable_sort(emitted.begin(), emitted.end(), [](const Emitted& a, const Emitted& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
  });
  out.text = "[\n";
  for (size_t i = 0; i < emitted.size(); ++i)
    out.text += "  " + engine::InputScript::ToJson(emitted[i].action) + (i + 1 < emitted.size() ? ",\n" : "\n");
  out.text += "]\n";
  return out;
}

}  // namespace testing_support
