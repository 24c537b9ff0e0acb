/*
 * Lays out a string in a rect and draws it as one quad per glyph. Paint asks LayoutIn for glyphs
 * in a space that runs down from the top-left, flips them into the rect's upward y, and converts
 * the corners to screen positions. The same layout is emitted once for the shadow, if there is
 * one, and then for the text with its outline.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/TextMesh3D.h"
#include "engine/render/UiDrawList.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Text);

Font* Text::font() const { return Font::Get(bold ? Font::Style::Bold : Font::Style::Regular); }

// Works in two stages: the font lays out and aligns lines across the box, shrinking if asked, and
// then the whole block is shifted vertically. Without a font the layout is empty and usedSize is
// left untouched.
TextLayout Text::LayoutIn(glm::vec2 box, float* usedSize) const {
  Font* f = font();
  if (!f) return {};
  TextHAlign h = TextHAlign::Center;
  TextVAlign v = TextVAlign::Middle;
  TextMesh3D::ParseAlignment(alignment, h, v);
  TextLayoutOptions o;
  o.size = fontSize;
  o.boxWidth = box.x;
  o.wrap = wrap;
  o.align = h;
  o.lineSpacing = lineSpacing;
  TextLayout layout = f->Layout(text, o);
  if (autoSize) {
    // Shrink in steps until it fits; wrapped text can change line count at each step.
    for (int i = 0; i < 40 && o.size > minSize && (layout.width > box.x + 0.01f || layout.height > box.y + 0.01f);
         ++i) {
      float byWidth = layout.width > 0 ? box.x / layout.width : 1.0f;
      float byHeight = layout.height > 0 ? box.y / layout.height : 1.0f;
      // A box 200 wide and text 250 wide give 0.8, so size 32 becomes 25.6. The 0.97 cap makes
      // each step shrink noticeably even when the fit is close, and the 0.5 floor avoids
      // overshooting when wrapped lines will reflow anyway.
      float shrink = std::clamp(std::min(byWidth, byHeight), 0.5f, 0.97f);
      o.size = std::max(minSize, o.size * shrink);
      layout = f->Layout(text, o);
    }
  }
  if (usedSize) *usedSize = o.size;
  float dy = 0;
  // A box of 100 with 60 of text moves it down by 20. Text taller than the box gets a negative
  // shift and spills evenly at both ends.
  if (v == TextVAlign::Middle) dy = (box.y - layout.height) * 0.5f;
  if (v == TextVAlign::Bottom) dy = box.y - layout.height;
  for (LaidGlyph& g : layout.glyphs) {
    g.min.y += dy;
    g.max.y += dy;
  }
  return layout;
}

// Measures at fontSize even when autoSize is on, as there is no box to shrink into.
glm::vec2 Text::PreferredSize() const {
  Font* f = font();
  if (!f) return glm::vec2(0.0f);
  TextLayoutOptions o;
  o.size = fontSize;
  o.lineSpacing = lineSpacing;
  TextLayout l = f->Layout(text, o);
  return {l.width, l.height};
}

void Text::Paint(const UiPaintContext& ctx) {
  if (text.empty()) return;
  glm::vec4 c = drawColor();
  c.a *= ctx.alpha;
  // A fully transparent fill ends it here, so the outline and shadow aren't drawn either.
  if (c.a <= 0.0f) return;
  const UiLayout& l = ctx.layout;
  UiRect r = l.rect;
  float used = fontSize;
  TextLayout layout = LayoutIn(r.size(), &used);
  glm::vec2 px = l.PixelScale();
  UiShape shape = bold ? UiShape::TextBold : UiShape::TextRegular;
  // Outline width in distance-field units: canvas units to the font's bake pixels.
  float outline =
      outlineWidth > 0 ? std::min(0.45f, outlineWidth / used * Font::kBakeSize * Font::kDistanceScale / 255.0f) : 0.0f;

  // Shared by both passes, which differ in offset and colours. The corners run bottom-left,
  // bottom-right, top-right, top-left, and the uvs must keep that order or the glyphs come out
  // flipped.
  auto emitGlyphs = [&](glm::vec2 offset, const glm::vec4& color, const glm::vec4& color2, float outlineUnits) {
    UiVertex v{};
    v.color = color;
    v.color2 = color2;
    v.params = {0, outlineUnits, static_cast<float>(shape), 0};
    v.extra = {1, 0};
    for (const LaidGlyph& g : layout.glyphs) {
      // Layout space runs down from the rect's top-left.
      glm::vec2 a{r.min.x + g.min.x, r.max.y - g.min.y};
      glm::vec2 b{r.min.x + g.max.x, r.max.y - g.max.y};
      glm::vec2 lc[4] = {{a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
      glm::vec2 corners[4], locals[4];
      glm::vec2 mid = (a + b) * 0.5f;
      for (int i = 0; i < 4; ++i) {
        corners[i] = l.ToScreen(lc[i] + offset);
        // Positions relative to the glyph's centre, in pixels; the offset is left out because it
        // moves the whole quad.
        locals[i] = (lc[i] - mid) * px;
      }
      glm::vec2 uvs[4] = {
          {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, {g.uvMin.x, g.uvMin.y}};
      v.halfSize = glm::abs(b - a) * 0.5f * px;
      ctx.list.AddQuad(corners, locals, v, uvs);
    }
  };
  // Drawn first so that the text lies over it. Fill and outline share one colour, which makes the
  // shadow a single silhouette, and its alpha follows the text's.
  if (shadowColor.a > 0 && (shadowOffset.x != 0 || shadowOffset.y != 0)) {
    glm::vec4 sc = shadowColor * glm::vec4(1, 1, 1, c.a);
    emitGlyphs(shadowOffset, sc, sc, outline);
  }
  glm::vec4 oc = outlineColor * glm::vec4(1, 1, 1, ctx.alpha * tint.a * visibility);
  emitGlyphs(glm::vec2(0.0f), c, oc, outline);
}

void Text::Describe(Fields& f) {
  Graphic::Describe(f);
  f("text", text);
  f("fontSize", fontSize);
  f("bold", bold);
  f("alignment", alignment);
  f("wrap", wrap);
  f("lineSpacing", lineSpacing);
  f("autoSize", autoSize);
  f("minSize", minSize);
  f("outlineWidth", outlineWidth);
  f("outlineColor", outlineColor);
  f("shadowOffset", shadowOffset);
  f("shadowColor", shadowColor);
  TextHAlign h;
  TextVAlign v;
  // Only the success of the parse matters here; h and v are thrown away.
  f.Require(TextMesh3D::ParseAlignment(alignment, h, v), "alignment",
            "expected Upper/Middle/Lower followed by Left/Center/Right, such as \"MiddleCenter\"");
  f.Require(fontSize > 0, "fontSize", "must be above 0");
  // Read-outs and designer wiring set the words by name.
  f.Method("SetText", [this](const MethodArg& a) { text = a.String(); });
}

}  // namespace engine
