// A full-screen look: the colour grade and lens effects of a post-process volume. Looks blend
// linearly, and the neutral look changes nothing, so a volume at weight 0 leaves the picture as
// it is. Two looks are ready, each tuned to read at the half weight the time effects fade up to:
// "rewind" (cold, washed out, heavy vignette, blue, scan lines and a little colour fringing) and
// "slowmotion" (warm and golden with a soft vignette).
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct PostLook {
  float saturation = 1.0f;  // 0 grey, 1 unchanged, above 1 richer
  float contrast = 1.0f;    // around mid grey
  float brightness = 1.0f;  // multiplier
  glm::vec3 tint{1.0f};     // colour multiplier
  float vignette = 0.0f;    // 0 none, 1 black corners
  float vignetteSoftness = 0.5f;
  glm::vec3 vignetteColor{0.0f};
  float scanlines = 0.0f;            // strength of dark horizontal lines
  float chromaticAberration = 0.0f;  // colour fringe at the edges, fraction of the picture width
  float grain = 0.0f;                // film noise strength
  float distortion = 0.0f;           // wavy horizontal tracking lines, fraction of the picture width

  static PostLook Neutral() { return {}; }
  static PostLook Rewind();
  static PostLook SlowMotion();
  // A named look ("neutral", "rewind", "slowmotion"), or nothing for an unknown name.
  static std::optional<PostLook> Named(const std::string& name);

  static PostLook Lerp(const PostLook& a, const PostLook& b, float t);
  bool IsNeutral() const;

  // The grade applied to one colour (0..1), as the screen pass does it but without the effects
  // that depend on the pixel's place (vignette, scan lines, fringes, grain).
  glm::vec3 Grade(const glm::vec3& color) const;
};

}  // namespace engine
