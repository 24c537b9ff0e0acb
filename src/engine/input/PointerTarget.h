// What the input layer needs from the canvas of a scene: where a named element is, and a place
// to deliver pointer events. The input service hands every pointer event of a frame (mouse,
// touches and input scripts) to the active scene's target right after it polls, so the canvas
// takes its pointers from here and not from the platform's events.
//
// The canvas registers how to find its target once, at start-up:
//   engine::PointerTarget::SetProvider([](engine::Scene& s) -> engine::PointerTarget* { ... });
// Screen points are pixels with the origin at the top left.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Scene;

class PointerTarget {
 public:
  virtual ~PointerTarget() = default;

  // Whether the scene has a canvas element on an object of this name, active or not (used to
  // check input scripts before a run).
  virtual bool HasElement(const std::string& objectName) = 0;
  // The screen centre of the element on the first active object of this name, if there is one.
  virtual std::optional<glm::vec2> ElementCentre(const std::string& objectName) = 0;
  // Screen pixels per reference pixel of the canvas (its scale factor).
  virtual float ReferenceScale() = 0;

  virtual void PointerDown(int pointerId, glm::vec2 screenPoint) = 0;
  virtual void PointerMove(int pointerId, glm::vec2 screenPoint) = 0;
  virtual void PointerUp(int pointerId, glm::vec2 screenPoint) = 0;

  using Provider = std::function<PointerTarget*(Scene&)>;
  // Returns the provider it replaces (tests put it back).
  static Provider SetProvider(Provider provider);
  // The target of a scene; null without a provider or when the scene has no canvas.
  static PointerTarget* For(Scene* scene);
};

}  // namespace engine
