/*
 * Answers the game's input queries from the one shared InputState, keeping no state here. Button
 * and axis names are turned into indices through the current map, key names into codes through
 * InputNames, and the state is then read by that number. A map must be set, by LoadMap or SetMap,
 * for names to resolve to its bindings.
 */
#include "engine/input/Input.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputNames.h"
#include "engine/input/InputState.h"

namespace engine {
namespace {

// The key joins kind and name, such as "button:Jump", so a button and an axis that share a name
// are each reported once.
void WarnOnce(const char* kind, std::string_view name, const std::string& where) {
  std::string key = std::string(kind) + ":" + std::string(name);
  if (!InputState::Get().FirstWarning(key)) return;
  Log::Warning("input: no " + std::string(kind) + " \"" + std::string(name) + "\" " + where);
}

// An unknown name still returns -1, which the callers pass on to InputState as the index.
int ButtonIndex(std::string_view name) {
  InputState& s = InputState::Get();
  int i = s.map().FindButton(name);
  if (i < 0) WarnOnce("button", name, "in " + s.map().fileName());
  return i;
}

int AxisIndex(std::string_view name) {
  InputState& s = InputState::Get();
  int i = s.map().FindAxis(name);
  if (i < 0) WarnOnce("axis", name, "in " + s.map().fileName());
  return i;
}

InputState::Edge KeyEdge(std::string_view name) {
  int code = InputNames::Key(name);
  if (code == InputNames::kNone) {
    WarnOnce("key", name, "(keys use SDL key names such as \"T\", \"Space\", \"Left Shift\")");
    return {};
  }
  return InputState::Get().Key(code);
}

}  // namespace

bool Input::GetButton(std::string_view n) { return InputState::Get().Button(ButtonIndex(n)).held; }
bool Input::GetButtonDown(std::string_view n) { return InputState::Get().Button(ButtonIndex(n)).down; }
bool Input::GetButtonUp(std::string_view n) { return InputState::Get().Button(ButtonIndex(n)).up; }
Input::ButtonState Input::GetButtonState(std::string_view n) {
  const auto e = InputState::Get().Button(ButtonIndex(n));
  return {e.down, e.up, e.held};
}
float Input::GetAxis(std::string_view n) { return InputState::Get().Axis(AxisIndex(n)); }
float Input::GetAxisRaw(std::string_view n) { return InputState::Get().AxisRaw(AxisIndex(n)); }
// Asks the map directly, so testing for an optional name logs no warning.
bool Input::HasButton(std::string_view n) { return InputState::Get().map().FindButton(n) >= 0; }
bool Input::HasAxis(std::string_view n) { return InputState::Get().map().FindAxis(n) >= 0; }

bool Input::GetKey(std::string_view n) { return KeyEdge(n).held; }
bool Input::GetKeyDown(std::string_view n) { return KeyEdge(n).down; }
bool Input::GetKeyUp(std::string_view n) { return KeyEdge(n).up; }
// A code of kNone reads as not pressed and, unlike an unknown name, is not logged.
bool Input::GetKeyDown(int code) { return code != InputNames::kNone && InputState::Get().Key(code).down; }
bool Input::GetKeyUp(int code) { return code != InputNames::kNone && InputState::Get().Key(code).up; }

bool Input::GetMouseButton(int b) { return InputState::Get().MouseButton(b).held; }
bool Input::GetMouseButtonDown(int b) { return InputState::Get().MouseButton(b).down; }
bool Input::GetMouseButtonUp(int b) { return InputState::Get().MouseButton(b).up; }
glm::vec2 Input::mousePosition() { return InputState::Get().mousePosition(); }
glm::vec2 Input::mouseDelta() { return InputState::Get().mouseDelta(); }

int Input::touchCount() { return static_cast<int>(InputState::Get().touches().size()); }
Touch Input::GetTouch(int index) {
  const auto& t = InputState::Get().touches();
  // An index out of range gives a default Touch, so a stale index from an earlier frame does no
  // harm.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}

glm::vec2 Input::screenSize() { return InputState::Get().screenSize(); }

// Only records the wish; the device layer applies it to the real cursor in its per-frame step.
void Input::SetCursorLocked(bool locked) { InputState::Get().cursorLocked = locked; }
bool Input::cursorLocked() { return InputState::Get().cursorLocked; }
void Input::SetCursorVisible(bool visible) { InputState::Get().cursorVisible = visible; }
bool Input::cursorVisible() { return InputState::Get().cursorVisible; }

// Load throws before SetMap is reached, so a bad file leaves the current map in place.
void Input::LoadMap() { SetMap(InputMap::Load(InputMap::DefaultPath())); }

// The state gets its own immutable copy, so the caller's map may change or go away afterwards.
void Input::SetMap(const InputMap& map) { InputState::Get().SetMap(std::make_shared<const InputMap>(map)); }

const InputMap& Input::map() { return InputState::Get().map(); }

}  // namespace engine
