// The canvas as the input service's pointer target: every press, drag and release of a frame
// (mouse, fingers, input scripts) reaches the active scene's canvases through it, and input
// scripts find canvas elements by object name with it. The input layer works in pixels with the
// origin at the top left; the canvas in pixels with the origin at the bottom left.
#pragma once

#include "engine/input/PointerTarget.h"

namespace engine {

class CanvasPointerTarget final : public PointerTarget {
 public:
  void SetScene(Scene& scene) { scene_ = &scene; }

  bool HasElement(const std::string& objectName) override;
  std::optional<glm::vec2> ElementCentre(const std::string& objectName) override;
  float ReferenceScale() override;
  void PointerDown(int pointerId, glm::vec2 screenPoint) override;
  void PointerMove(int pointerId, glm::vec2 screenPoint) override;
  void PointerUp(int pointerId, glm::vec2 screenPoint) override;

 private:
  Scene* scene_ = nullptr;
};

}  // namespace engine
