// Pointer input for the canvas, from the platform and from scripts.
//
// Presses, drags and releases come from the input service (mouse, fingers and input scripts,
// so recordings hold them), which hands them to the canvas through its PointerTarget
// (CanvasPointerTarget): the mouse is pointer kMouse (-1), fingers 0 and up. The mouse wheel
// comes from the window's events through HandleSdlEvent (PointerService). Tests inject events
// with Inject*: they go straight to the active scene's canvases, in headless runs too.
//
// Coordinates are screen pixels, origin bottom-left, y up (Screen.h). FindElement reports an
// element's place in pixels and the scale factor of its canvas, so a script can move a pointer
// by reference units: pixels = units * scaleFactor.
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {

class Scene;
class SceneObject;

struct UiElementInfo {
  SceneObject* object = nullptr;
  glm::vec2 center{0.0f};  // screen pixels
  glm::vec2 min{0.0f};     // axis-aligned bounds, screen pixels
  glm::vec2 max{0.0f};
  glm::vec2 size{0.0f};   // the element's own size, canvas units
  float scaleFactor = 1;  // pixels per canvas unit
};

class PointerInput {
 public:
  static constexpr int kMouse = -1;

  static void InjectDown(int pointerId, glm::vec2 screen);
  static void InjectMove(int pointerId, glm::vec2 screen);
  static void InjectUp(int pointerId, glm::vec2 screen);
  static void InjectScroll(glm::vec2 screen, glm::vec2 wheelDelta);
  // A press and release at one point.
  static void InjectTap(int pointerId, glm::vec2 screen);

  // The first active object of that name that is laid out on a canvas; nothing if there is none.
  static std::optional<UiElementInfo> FindElement(Scene& scene, const std::string& objectName);
  // Whether a raycast-target element of the active scene is under the point.
  static bool IsOverUI(glm::vec2 screen);

  // The mouse wheel events of SDL; other events are ignored.
  static void HandleSdlEvent(const SDL_Event& event);
};

// The place of a canvas element by object name (see PointerInput::FindElement).
inline std::optional<UiElementInfo> FindElement(Scene& scene, const std::string& objectName) {
  return PointerInput::FindElement(scene, objectName);
}

}  // namespace engine
