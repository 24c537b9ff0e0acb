#include "engine/ui/FrameReadout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

void FrameReadout::Paint(UiDrawList& list) {
  Engine* engine = Engine::Current();
  if (!engine) return;
  FrameStats& stats = engine->frameStats();
  if (Input::GetKeyDown("F3")) stats.SetShown(!stats.shown());
  if (!stats.shown()) return;

  // The painters belong to no object: they only turn the text and the backing into triangles.
  static const std::unique_ptr<Text> text = [] {
    auto t = std::make_unique<Text>();
    t->alignment = "MiddleLeft";
    t->color = {1, 1, 1, 1};
    return t;
  }();
  static const std::unique_ptr<Image> back = [] {
    auto b = std::make_unique<Image>();
    b->color = {0.05f, 0.06f, 0.09f, 0.78f};
    return b;
  }();
  // Screen pixels are the units here; a high-density screen gets larger type.
  const float scale = std::max(1.0f, Screen::pixelDensity());
  text->text = stats.ReadoutText();
  text->fontSize = 20 * scale;
  back->radius = 8 * scale;
  const glm::vec2 size = text->PreferredSize() + glm::vec2(24, 14) * scale;
  // Bottom centre: the corners hold the clock, the lives, the pause button and the touch controls.
  const float bottom = 12 * scale, left = std::floor((Screen::size().x - size.x) * 0.5f);
  UiLayout box;
  box.valid = true;
  box.rect = {{left, bottom}, {left + size.x, bottom + size.y}};
  UiLayout line = box;
  line.rect.min.x += 12 * scale;
  list.SetClip(false, glm::vec4(0.0f));
  back->Paint({list, box, 1.0f});
  text->Paint({list, line, 1.0f});
}

}  // namespace engine
