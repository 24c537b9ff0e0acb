/*
 * Passes pointer events and element lookups between the input layer and the canvases, flipping y
 * on the way in and out. A provider registered at static initialisation hands out one shared
 * target, pointed at the scene asked about before each use.
 */
#include "engine/ui/CanvasPointerTarget.h"

#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The flip is its own inverse, so it serves both directions: at height 1080, y 100 becomes 980 and
// 980 becomes 100.
glm::vec2 FlipY(glm::vec2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }

// It holds nothing but the scene asked about, so one serves every scene.
const bool g_registered = [] {
  PointerTarget::SetProvider([](Scene& scene) -> PointerTarget* {
    static CanvasPointerTarget target;
    target.SetScene(scene);
    return &target;
  });
  return true;
}();

}  // namespace

bool CanvasPointerTarget::HasElement(const std::string& objectName) {
  for (const auto& o : scene_->objects())
    if (!o->destroyed() && o->name() == objectName && o->GetComponent<RectTransform>()) return true;
  return false;
}

std::optional<glm::vec2> CanvasPointerTarget::ElementCentre(const std::string& objectName) {
  auto info = PointerInput::FindElement(*scene_, objectName);
  if (!info) return std::nullopt;
  return FlipY(info->center);
}

// The first active, enabled canvas in the scene's object order decides; without one the scale is
// 1.
float CanvasPointerTarget::ReferenceScale() {
  for (const auto& o : scene_->objects())
    if (auto* canvas = o->GetComponent<Canvas>(); canvas && o->activeInHierarchy() && canvas->enabled())
      return canvas->scaleFactor();
  return 1.0f;
}

void CanvasPointerTarget::PointerDown(int pointerId, glm::vec2 p) { PointerInput::InjectDown(pointerId, FlipY(p)); }
void CanvasPointerTarget::PointerMove(int pointerId, glm::vec2 p) { PointerInput::InjectMove(pointerId, FlipY(p)); }
void CanvasPointerTarget::PointerUp(int pointerId, glm::vec2 p) { PointerInput::InjectUp(pointerId, FlipY(p)); }

}  // namespace engine
