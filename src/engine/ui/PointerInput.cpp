/*
 * Passes pointer input on to the canvases of the active scene and answers questions about where
 * elements are. The Inject functions, IsOverUI and the wheel handler look up the current canvas
 * system on each call, so a scene change needs no registration here. FindElement works on the
 * scene it is given instead.
 */
#include "engine/ui/PointerInput.h"

#include <map>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/ui/CanvasSystem.h"

namespace engine {
namespace {

// Null without an engine or an active scene; callers then drop the event or report no UI.
CanvasSystem* ActiveCanvases() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  return s ? &s->System<CanvasSystem>() : nullptr;
}

// Window units (top-left origin) to screen pixels (bottom-left origin).
glm::vec2 FromWindowUnits(int x, int y) {
  // Window units can be coarser than pixels. In an 800x600 window with a 1600x1200 screen, (100,
  // 50) becomes (200, 1100): both are doubled, then y is measured from the bottom. Without a
  // usable window size the scale stays 1.
  Window* w = Window::Current();
  glm::vec2 screen = Screen::size();
  float sx = w && w->unitWidth() > 0 ? screen.x / static_cast<float>(w->unitWidth()) : 1.0f;
  float sy = w && w->unitHeight() > 0 ? screen.y / static_cast<float>(w->unitHeight()) : 1.0f;
  return {static_cast<float>(x) * sx, screen.y - static_cast<float>(y) * sy};
}

}  // namespace

void PointerInput::InjectDown(int id, glm::vec2 p) {
  if (CanvasSystem* c = ActiveCanvases()) c->PointerDown(id, p);
}
void PointerInput::InjectMove(int id, glm::vec2 p) {
  if (CanvasSystem* c = ActiveCanvases()) c->PointerMove(id, p);
}
void PointerInput::InjectUp(int id, glm::vec2 p) {
  if (CanvasSystem* c = ActiveCanvases()) c->PointerUp(id, p);
}
void PointerInput::InjectScroll(glm::vec2 p, glm::vec2 d) {
  if (CanvasSystem* c = ActiveCanvases()) c->Scroll(p, d);
}
void PointerInput::InjectTap(int id, glm::vec2 p) {
  InjectDown(id, p);
  InjectUp(id, p);
}

std::optional<UiElementInfo> PointerInput::FindElement(Scene& scene, const std::string& name) {
  for (const auto& o : scene.objects()) {
    // Names need not be unique: the search goes on past inactive, destroyed or canvas-less objects
    // and takes the first that fits.
    if (o->destroyed() || !o->activeInHierarchy() || o->name() != name) continue;
    UiLayout l = RectTransform::LayoutOf(*o);
    if (!l.valid) continue;
    UiElementInfo info;
    info.object = o.get();
    UiRect b = l.ScreenBounds();
    info.min = b.min;
    info.max = b.max;
    info.center = l.ToScreen(l.rect.center());
    info.size = l.rect.size();
    info.scaleFactor = l.scaleFactor;
    return info;
  }
  return std::nullopt;
}

bool PointerInput::IsOverUI(glm::vec2 p) {
  CanvasSystem* c = ActiveCanvases();
  return c && c->IsPointerOverUI(p);
}

void PointerInput::HandleSdlEvent(const SDL_Event& e) {
  // Wheel events that SDL derives from touch are skipped, as fingers arrive by another way.
  if (e.type != SDL_MOUSEWHEEL || e.wheel.which == SDL_TOUCH_MOUSEID) return;
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  // SDL reports flipped scrolling with both axes reversed, so -1 undoes it: a wheel y of 1 gives
  // -1 normally and 1 when flipped.
  float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
  // SDL's wheel y is positive away from the player (scroll up); ours is a step down.
  InjectScroll(FromWindowUnits(mx, my), glm::vec2(static_cast<float>(e.wheel.x), -static_cast<float>(e.wheel.y)) * dir);
}

}  // namespace engine
