// Fonts: DejaVu Sans and DejaVu Sans Bold read with stb_truetype, their glyphs kept as signed
// distance fields in one atlas per font so that text stays sharp at every size, and text layout
// (advances, kerning, line breaks, alignment). Layout is plain CPU work: the canvas measures and
// lays out text in headless runs too; only the renderer uploads the atlas.
//
// Sizes are the em size in whatever unit the caller uses (canvas units for UI text, metres for
// 3D text); layout results come back in that unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextLayoutOptions {
  float size = 32.0f;     // em size
  float boxWidth = 0.0f;  // width lines are aligned in (and wrapped at); 0: no box, lines align on x = 0
  bool wrap = false;      // break lines at spaces to fit boxWidth
  TextHAlign align = TextHAlign::Left;
  float lineSpacing = 1.0f;  // multiple of the font's line height
};

struct LaidGlyph {
  glm::vec2 min, max;      // quad in layout space: origin at the top-left of the block, y down
  glm::vec2 uvMin, uvMax;  // in the font's atlas
  int line = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<float> lineWidths;
  float width = 0;   // of the widest line
  float height = 0;  // from the first line's top to the last line's bottom
  float lineHeight = 0;
};

class Font {
 public:
  enum class Style { Regular, Bold };

  // The shared font of that style, loaded on first use; null (logged once) when the font file
  // cannot be read. The files come from RETRO_FONT_DIR, else /usr/share/fonts/truetype/dejavu.
  static Font* Get(Style style);
  // Loads a font file; null with the reason on failure.
  static std::unique_ptr<Font> Load(const std::string& path, std::string* error);
  ~Font();

  float LineHeight(float size) const;  // baseline to baseline
  float Ascent(float size) const;      // above the baseline
  float Descent(float size) const;     // below the baseline, positive
  // Width of a single line of text (no wrapping), kerning included.
  float MeasureWidth(std::string_view utf8, float size);

  TextLayout Layout(std::string_view utf8, const TextLayoutOptions& options);

  // The atlas: one byte per texel, 0.5 at the glyph's outline, rising inside. The version
  // changes whenever glyphs are added so that the renderer knows to upload it again.
  int atlasSize() const { return atlasSize_; }
  const std::vector<uint8_t>& atlasPixels() const { return atlas_; }
  uint64_t atlasVersion() const { return atlasVersion_; }
  // How far (in atlas distance units per em-size unit) one unit of distance spans; the renderer
  // uses it to draw outlines of a given width.
  static constexpr float kBakeSize = 48.0f;               // em size the distance fields are made at, px
  static constexpr int kPadding = 6;                      // px of distance field around each glyph
  static constexpr float kOnEdge = 128.0f;                // field value on the outline
  static constexpr float kDistanceScale = 128.0f / 6.0f;  // field value per px of distance

  static uint32_t NextCodepoint(std::string_view text, size_t& i);  // UTF-8; U+FFFD when malformed

  // Distance fields are made only once something draws text (the renderer switches this on);
  // headless runs lay text out from the glyph metrics alone, which give the same layout.
  static void SetBakingEnabled(bool on);
  static bool bakingEnabled();

 private:
  struct Glyph {
    int index = 0;
    float advance = 0;  // at kBakeSize
    float leftBearing = 0;
    glm::vec2 offset{0.0f};  // top-left of the bitmap from the pen on the baseline, y down, at kBakeSize
    glm::vec2 extent{0.0f};  // bitmap size at kBakeSize
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    bool hasBitmap = false;  // a non-empty box
    bool baked = false;      // its distance field is in the atlas
  };
  void Bake(Glyph& g);
  Font() = default;
  Glyph& GlyphFor(uint32_t codepoint);
  float Kern(const Glyph& a, const Glyph& b) const;  // at kBakeSize
  bool Pack(int w, int h, int& x, int& y);

  struct Info;
  std::unique_ptr<Info> info_;
  std::vector<unsigned char> fileData_;
  float bakeScale_ = 1;                           // font units to bake pixels
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // bake pixels
  std::unordered_map<uint32_t, Glyph> glyphs_;
  int atlasSize_ = 1024;
  std::vector<uint8_t> atlas_;
  uint64_t atlasVersion_ = 1;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool atlasFullLogged_ = false;
};

}  // namespace engine
