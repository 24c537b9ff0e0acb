/*
 * Loads TrueType fonts through stb_truetype, lays out UTF-8 text and keeps glyph distance fields
 * in one atlas per font. Metrics are held at kBakeSize and scaled by size / kBakeSize when used.
 * Layout decodes the text, breaks it into lines and asks GlyphFor for each character; GlyphFor
 * caches the metrics and, while baking is on, has Bake claim room through Pack and fill the atlas.
 * With baking off, text can still be measured and laid out, but glyphs gain no atlas image.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

// The implementation stays private to this file so that no other unit's copy can clash with it.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// stbtt_fontinfo points into the font's bytes, so fileData_ must stay alive and unmoved for as
// long as this is used.
struct Font::Info {
  stbtt_fontinfo font;
};

namespace {

std::string FontDirectory() {
  // An empty variable counts as unset.
  const char* dir = std::getenv("RETRO_FONT_DIR");
  return dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
}

// Only these two are places to wrap; a no-break space stays part of its word.
bool IsSpace(uint32_t c) { return c == ' ' || c == '\t'; }

bool g_baking = false;

}  // namespace

// Switching on bakes nothing at once: glyphs already cached are baked when GlyphFor next meets
// them.
void Font::SetBakingEnabled(bool on) { g_baking = on; }
bool Font::bakingEnabled() { return g_baking; }

Font* Font::Get(Style style) {
  static std::unique_ptr<Font> fonts[2];
  static bool tried[2] = {false, false};
  int i = style == Style::Bold ? 1 : 0;
  if (!tried[i]) {
    // Set before loading, so a missing font is logged once and later calls return null without
    // trying again.
    tried[i] = true;
    std::string path = FontDirectory() + (i ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    std::string error;
    fonts[i] = Load(path, &error);
    if (!fonts[i]) Log::Error("text: " + error + "; text is not drawn");
  }
  return fonts[i].get();
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the font " + path;
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font());
  f->fileData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  f->info_ = std::make_unique<Info>();
  // The empty test comes first, so stb_truetype is never given a buffer with no bytes to parse.
  if (f->fileData_.empty() ||
      !stbtt_InitFont(&f->info_->font, f->fileData_.data(), stbtt_GetFontOffsetForIndex(f->fileData_.data(), 0))) {
    if (error) *error = "the font " + path + " is damaged";
    return nullptr;
  }
  f->bakeScale_ = stbtt_ScaleForMappingEmToPixels(&f->info_->font, kBakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
  f->ascent_ = static_cast<float>(ascent) * f->bakeScale_;
  // stb_truetype gives the descent as a negative number; flipped, it can be added in LineHeight. A
  // descent of -500 font units at a scale of 0.02 is stored as 10.
  f->descent_ = static_cast<float>(-descent) * f->bakeScale_;
  f->lineGap_ = static_cast<float>(gap) * f->bakeScale_;
  f->atlas_.assign(static_cast<size_t>(f->atlasSize_) * static_cast<size_t>(f->atlasSize_), 0);
  return f;
}

Font::~Font() = default;

float Font::LineHeight(float size) const { return (ascent_ + descent_ + lineGap_) * size / kBakeSize; }
float Font::Ascent(float size) const { return ascent_ * size / kBakeSize; }
float Font::Descent(float size) const { return descent_ * size / kBakeSize; }

// Needs i < s.size(), and moves i by at least one byte even on bad input, so Layout's decoding
// loop ends. The bytes C3 A9 give 3 from the lead byte, then (3 << 6) | 0x29 = 0xE9.
uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    unsigned char n = byte(i);
    // The offending byte is not consumed: it may start the next character.
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (n & 0x3F);
    ++i;
  }
  return cp;
}

// Fills the atlas in shelves from left to right, leaving a pixel between glyphs so that filtering
// does not pick up a neighbour. From shelfX_ = 1, a glyph 20 wide moves the next one to 22. A full
// shelf is closed for good, and the next begins below its tallest glyph.
bool Font::Pack(int w, int h, int& x, int& y) {
  // A glyph too large even for an empty atlas is turned away before the shelf position changes.
  if (w + 2 > atlasSize_ || h + 2 > atlasSize_) return false;
  if (shelfX_ + w + 1 > atlasSize_) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > atlasSize_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

// Layout holds a pointer to the previous glyph across the next call, so glyphs_ must be a
// container whose elements stay put when others are inserted.
Font::Glyph& Font::GlyphFor(uint32_t codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) {
    if (g_baking && it->second.hasBitmap && !it->second.baked) Bake(it->second);
    return it->second;
  }
  Glyph g;
  stbtt_fontinfo* font = &info_->font;
  // A character the font lacks gets index 0, the font's missing-glyph shape, and is cached under
  // its own codepoint.
  g.index = stbtt_FindGlyphIndex(font, static_cast<int>(codepoint));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(font, g.index, &advance, &bearing);
  g.advance = static_cast<float>(advance) * bakeScale_;
  g.leftBearing = static_cast<float>(bearing) * bakeScale_;
  // The box the distance field will have: the glyph's pixel box grown by the padding.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(font, g.index, bakeScale_, bakeScale_, &x0, &y0, &x1, &y1);
  // Characters without an outline, such as a space, have an empty box: they keep their advance but
  // get no bitmap.
  if (x1 > x0 && y1 > y0) {
    g.offset = {static_cast<float>(x0 - kPadding), static_cast<float>(y0 - kPadding)};
    g.extent = {static_cast<float>(x1 - x0 + 2 * kPadding), static_cast<float>(y1 - y0 + 2 * kPadding)};
    g.hasBitmap = true;
  }
  Glyph& stored = glyphs_.emplace(codepoint, g).first->second;
  if (g_baking && stored.hasBitmap) Bake(stored);
  return stored;
}

void Font::Bake(Glyph& g) {
  g.baked = true;  // once, whether or not it fits
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&info_->font, bakeScale_, g.index, kPadding,
                                         static_cast<unsigned char>(kOnEdge), kDistanceScale, &w, &h, &xoff, &yoff);
  // There is no buffer to free here; past this point each path must reach stbtt_FreeSDF.
  if (!sdf) return;
  int x = 0, y = 0;
  if (w > 0 && h > 0 && Pack(w, h, x, y)) {
    for (int row = 0; row < h; ++row)
      std::copy(sdf + row * w, sdf + row * w + w, atlas_.begin() + (static_cast<size_t>(y + row) * atlasSize_ + x));
    float inv = 1.0f / static_cast<float>(atlasSize_);
    g.uvMin = {static_cast<float>(x) * inv, static_cast<float>(y) * inv};
    g.uvMax = {static_cast<float>(x + w) * inv, static_cast<float>(y + h) * inv};
    // Taken from the distance field itself, so that the quad matches the copied pixels exactly.
    g.offset = {static_cast<float>(xoff), static_cast<float>(yoff)};
    g.extent = {static_cast<float>(w), static_cast<float>(h)};
    // Raised after the pixels and coordinates are written, so a changed number means the atlas
    // holds a new glyph.
    ++atlasVersion_;
  } else if (!atlasFullLogged_) {
    atlasFullLogged_ = true;
    Log::Warning("text: the glyph atlas is full; further new characters are not drawn");
  }
  stbtt_FreeSDF(sdf, nullptr);
}

// The order counts: a stands to the left of b. The result is in bake-size pixels, which Layout
// scales.
float Font::Kern(const Glyph& a, const Glyph& b) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->font, a.index, b.index)) * bakeScale_;
}

// For text with newlines this is the widest line, without its trailing spaces.
float Font::MeasureWidth(std::string_view utf8, float size) {
  TextLayoutOptions o;
  o.size = size;
  return Layout(utf8, o).width;
}

TextLayout Font::Layout(std::string_view text, const TextLayoutOptions& o) {
  TextLayout out;
  const float k = o.size / kBakeSize;
  out.lineHeight = LineHeight(o.size) * o.lineSpacing;

  // Break into lines of codepoints first (measuring at bake size), then place the glyphs.
  std::vector<std::vector<uint32_t>> lines(1);
  std::vector<uint32_t> cps;
  for (size_t i = 0; i < text.size();) cps.push_back(NextCodepoint(text, i));

  // Measuring goes through GlyphFor, so it also caches glyphs and, with baking on, fills the
  // atlas.
  auto widthOf = [&](const std::vector<uint32_t>& line, size_t from, size_t to) {
    float w = 0;
    const Glyph* prev = nullptr;
    for (size_t j = from; j < to; ++j) {
      const Glyph& g = GlyphFor(line[j]);
      if (prev) w += Kern(*prev, g);
      w += g.advance;
      prev = &g;
    }
    return w * k;
  };
  // Trailing spaces don't count, so they neither force a wrap nor shift centred and right-aligned
  // text. Leading spaces do.
  auto trimmedWidth = [&](const std::vector<uint32_t>& line) {
    size_t end = line.size();
    while (end > 0 && IsSpace(line[end - 1])) --end;
    return widthOf(line, 0, end);
  };

  const bool wrapping = o.wrap && o.boxWidth > 0;
  size_t i = 0;
  while (i < cps.size()) {
    uint32_t c = cps[i];
    if (c == '\n') {
      lines.emplace_back();
      ++i;
      continue;
    }
    // Dropped, so that a CR LF pair makes one line break.
    if (c == '\r') {
      ++i;
      continue;
    }
    if (!wrapping) {
      lines.back().push_back(c);
      ++i;
      continue;
    }
    // A word (or a run of spaces) at a time.
    size_t end = i;
    if (IsSpace(c)) {
      while (end < cps.size() && IsSpace(cps[end])) ++end;
    } else {
      while (end < cps.size() && !IsSpace(cps[end]) && cps[end] != '\n' && cps[end] != '\r') ++end;
    }
    // This reference may dangle once lines grows, so nothing may use it after an emplace_back
    // below.
    std::vector<uint32_t>& line = lines.back();
    std::vector<uint32_t> candidate = line;
    candidate.insert(candidate.end(), cps.begin() + static_cast<long>(i), cps.begin() + static_cast<long>(end));
    // Spaces are accepted without measuring. The small tolerance keeps rounding from wrapping text
    // whose box was sized to its measured width.
    if (IsSpace(c) || trimmedWidth(candidate) <= o.boxWidth + 1e-4f) {
      // Spaces never start a wrapped line.
      if (!(IsSpace(c) && line.empty() && lines.size() > 1)) line = std::move(candidate);
      i = end;
      continue;
    }
    // i stays where it is, so the same word is tried again on the new, empty line. A line holding
    // only spaces does not qualify; the character break below replaces it.
    if (!line.empty() && trimmedWidth(line) > 0) {
      lines.emplace_back();
      continue;  // the word goes on the next line
    }
    // A word wider than the box on its own: break it between characters.
    size_t j = i;
    std::vector<uint32_t> piece;
    // Takes at least one character, however narrow the box, so the outer loop moves on. With a box
    // of 25 and unkerned characters 10 wide, a five-letter word breaks into 2, 2 and 1.
    while (j < end) {
      piece.push_back(cps[j]);
      if (piece.size() > 1 && widthOf(piece, 0, piece.size()) > o.boxWidth) {
        piece.pop_back();
        break;
      }
      ++j;
    }
    lines.back() = piece;
    i = j;
    if (i < end) lines.emplace_back();
  }

  const float ascent = Ascent(o.size);
  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    float lineWidth = trimmedWidth(line);
    out.lineWidths.push_back(lineWidth);
    out.width = std::max(out.width, lineWidth);
    float x = 0;
    if (o.align == TextHAlign::Center) x = (o.boxWidth - lineWidth) * 0.5f;
    if (o.align == TextHAlign::Right) x = o.boxWidth - lineWidth;
    // y grows downwards from the top of the first line: with an ascent of 20 and a line height of
    // 30, the third baseline is at 80.
    float baseline = ascent + static_cast<float>(li) * out.lineHeight;
    const Glyph* prev = nullptr;
    for (uint32_t c : line) {
      const Glyph& g = GlyphFor(c);
      if (prev) x += Kern(*prev, g) * k;
      if (g.hasBitmap && !IsSpace(c)) {
        LaidGlyph lg;
        lg.min = {x + g.offset.x * k, baseline + g.offset.y * k};
        lg.max = lg.min + g.extent * k;
        lg.uvMin = g.uvMin;
        lg.uvMax = g.uvMax;
        lg.line = static_cast<int>(li);
        out.glyphs.push_back(lg);
      }
      x += g.advance * k;
      prev = &g;
    }
  }
  // lines starts with one entry and never shrinks, so empty text is still one line high. No line
  // gap is added below the last line.
  out.height = static_cast<float>(lines.size() - 1) * out.lineHeight + ascent + Descent(o.size);
  return out;
}

}  // namespace engine
