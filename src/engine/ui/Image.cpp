/*
 * Turns an image's fields into quads for the draw list, at most three per call: shadow, focus ring
 * and body, in that order. Each quad carries its corners in screen pixels and again relative to
 * the shape's centre, with the shape number and sizes packed into the vertex fields. Icon names
 * are looked up in one table, which both the field check and the painting use.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/UiDrawList.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Image);

namespace {
// A name's position is added to UiShape::IconFirst in Paint, so the order is part of the contract:
// "pause" is 0 and "gear" is 4.
const char* const kIcons[] = {"pause",      "home",        "retry",    "play",       "gear",  "rewind", "slow",
                              "arrow_left", "arrow_right", "arrow_up", "arrow_down", "close", "lock",   "star",
                              "heart",      "circle",      "ring",     "check",      "plus",  "minus",  "gem"};
}

int Image::IconIndex(const std::string& name) {
  for (int i = 0; i < static_cast<int>(std::size(kIcons)); ++i)
    if (name == kIcons[i]) return i;
  return -1;
}

void Image::Describe(Fields& f) {
  Graphic::Describe(f);
  f("icon", icon);
  f("radius", radius);
  f("outlineWidth", outlineWidth);
  f("outlineColor", outlineColor);
  f("shadowSize", shadowSize);
  f("shadowOffset", shadowOffset);
  f("shadowColor", shadowColor);
  f("fillAmount", fillAmount);
  f("fillMethod", fillMethod);
  // An unknown name would paint as a rounded rectangle, because IconIndex gives -1 for it, the
  // value Paint uses for "none".
  f.Require(icon == "none" || IconIndex(icon) >= 0, "icon", "\"" + icon + "\" is not an icon");
  f.Require(fillMethod == "horizontal" || fillMethod == "vertical" || fillMethod == "radial", "fillMethod",
            "expected \"horizontal\", \"vertical\" or \"radial\"");
  f.Require(radius >= 0 && outlineWidth >= 0 && shadowSize >= 0, "radius", "sizes must not be negative");
}

void Image::Paint(const UiPaintContext& ctx) {
  glm::vec4 c = drawColor();
  c.a *= ctx.alpha;
  float fill = math::Clamp01(fillAmount);
  // Comes before the shadow and the ring, so an empty bar draws neither.
  if (fill <= 0.0f) return;
  const UiLayout& l = ctx.layout;
  glm::vec2 px = l.PixelScale();
  // Radius, outline and shadow take one factor for both axes: scales of 2 and 1 give 1.5 pixels
  // per unit.
  float unitPx = (px.x + px.y) * 0.5f;
  UiRect r = l.rect;
  glm::vec2 center = r.center();
  glm::vec2 half = r.size() * 0.5f;

  auto emit = [&](const UiRect& quad, glm::vec2 shapeCenter, glm::vec2 shapeHalf, const UiVertex& common) {
    glm::vec2 lc[4] = {quad.min, {quad.max.x, quad.min.y}, quad.max, {quad.min.x, quad.max.y}};
    glm::vec2 corners[4], locals[4];
    for (int i = 0; i < 4; ++i) {
      corners[i] = l.ToScreen(lc[i]);
      // Measured from the shape's centre, not the quad's, so a quad cut short by the fill still
      // shows its part of the whole shape.
      locals[i] = (lc[i] - shapeCenter) * px;
    }
    UiVertex v = common;
    v.halfSize = shapeHalf * px;
    ctx.list.AddQuad(corners, locals, v);
  };

  int iconIndex = icon == "none" ? -1 : IconIndex(icon);
  if (shadowSize > 0 && shadowColor.a > 0 && iconIndex < 0) {
    UiVertex v{};
    v.color = shadowColor * glm::vec4(1, 1, 1, c.a);
    v.params = {radius * unitPx, 0, static_cast<float>(UiShape::Shadow), shadowSize * unitPx};
    v.extra = {1, 0};
    // Room for the blur on every side: a 100 by 40 rect with shadowSize 10 gets a 120 by 60 quad.
    glm::vec2 grow(shadowSize);
    UiRect q{r.min + shadowOffset - grow, r.max + shadowOffset + grow};
    emit(q, center + shadowOffset, half + grow, v);
  }
  if (focusRing > 0.0f) {
    // Outside the shape, so that it reads on any colour and around icons.
    const float grow = 9.0f, width = 4.0f;
    UiVertex ring{};
    ring.color = glm::vec4(0.0f);
    // Leaves out colour, tint and visibility, so a fully transparent graphic still shows its
    // focus.
    ring.color2 = glm::vec4(1.0f, 0.84f, 0.3f, focusRing * ctx.alpha);
    ring.params = {(radius + grow) * unitPx, width * unitPx, static_cast<float>(UiShape::RoundedRect), 0};
    ring.extra = {1, 0};
    glm::vec2 g(grow);
    emit(UiRect{r.min - g, r.max + g}, center, half + g, ring);
  }
  if (c.a <= 0.0f && !(outlineWidth > 0 && outlineColor.a > 0)) return;

  UiVertex v{};
  v.color = c;
  // Takes the alpha of tint but not of color, so an outline can stand around a clear body.
  v.color2 = outlineColor * glm::vec4(1, 1, 1, ctx.alpha * tint.a * visibility);
  v.extra = {1, 0};
  if (iconIndex >= 0) {
    v.params = {0, 0, static_cast<float>(static_cast<int>(UiShape::IconFirst) + iconIndex), 0};
  } else {
    v.params = {radius * unitPx, outlineWidth * unitPx, static_cast<float>(UiShape::RoundedRect), 0};
  }
  UiRect quad = r;
  // Linear fills cut the quad: a rect from 0 to 200 at 0.25 ends at 50. A radial fill keeps the
  // quad whole and passes the fraction on in the vertex.
  if (fill < 1.0f) {
    if (fillMethod == "horizontal")
      quad.max.x = r.min.x + r.size().x * fill;
    else if (fillMethod == "vertical")
      quad.max.y = r.min.y + r.size().y * fill;
    else
      v.extra.x = fill;
  }
  emit(quad, center, half, v);
}

}  // namespace engine
