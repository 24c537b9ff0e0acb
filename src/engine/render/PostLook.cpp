/*
 * Builds the preset colour looks and does the arithmetic on them. Presets start from a
 * default-constructed look, so a field they leave out keeps its neutral value. Lerp fades between
 * two looks field by field, and Grade runs the colour part on a single value. A new field has to
 * be added to Lerp by hand, or blending resets it to its default.
 */
#include "engine/render/PostLook.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

PostLook PostLook::Rewind() {
  // The time effects fade a volume up to half weight, so every value is set to read strongly at
  // half of it.
  PostLook l;
  // At weight 0.5 over the neutral look, Lerp turns this into 1 + (0.15 - 1) * 0.5 = 0.575.
  l.saturation = 0.15f;
  l.contrast = 1.3f;
  l.brightness = 0.95f;
  l.tint = {0.55f, 0.84f, 1.6f};
  l.vignette = 1.0f;
  l.vignetteSoftness = 0.55f;
  l.vignetteColor = {0.0f, 0.02f, 0.1f};
  l.scanlines = 0.6f;
  l.chromaticAberration = 0.012f;
  l.grain = 0.12f;
  l.distortion = 0.005f;
  return l;
}

PostLook PostLook::SlowMotion() {
  PostLook l;
  l.saturation = 1.5f;
  l.contrast = 1.12f;
  l.brightness = 1.06f;
  l.tint = {1.36f, 1.02f, 0.46f};
  l.vignette = 0.8f;
  l.vignetteSoftness = 0.75f;
  l.vignetteColor = {0.24f, 0.1f, 0.0f};
  l.chromaticAberration = 0.003f;
  return l;
}

std::optional<PostLook> PostLook::Named(const std::string& name) {
  if (name == "neutral" || name == "none") return Neutral();
  if (name == "rewind") return Rewind();
  if (name == "slowmotion") return SlowMotion();
  return std::nullopt;
}

PostLook PostLook::Lerp(const PostLook& a, const PostLook& b, float t) {
  t = math::Clamp01(t);
  auto f = [t](float x, float y) { return x + (y - x) * t; };
  PostLook r;
  r.saturation = f(a.saturation, b.saturation);
  r.contrast = f(a.contrast, b.contrast);
  r.brightness = f(a.brightness, b.brightness);
  r.tint = glm::mix(a.tint, b.tint, t);
  r.vignette = f(a.vignette, b.vignette);
  r.vignetteSoftness = f(a.vignetteSoftness, b.vignetteSoftness);
  r.vignetteColor = glm::mix(a.vignetteColor, b.vignetteColor, t);
  r.scanlines = f(a.scanlines, b.scanlines);
  r.chromaticAberration = f(a.chromaticAberration, b.chromaticAberration);
  r.grain = f(a.grain, b.grain);
  r.distortion = f(a.distortion, b.distortion);
  return r;
}

bool PostLook::IsNeutral() const {
  PostLook n;
  auto same = [](float x, float y) { return std::fabs(x - y) < 1e-6f; };
  // The vignette's softness and colour are not compared, since they mean nothing while its
  // strength is 0.
  return same(saturation, n.saturation) && same(contrast, n.contrast) && same(brightness, n.brightness) &&
         same(tint.r, 1) && same(tint.g, 1) && same(tint.b, 1) && same(vignette, 0) && same(scanlines, 0) &&
         same(chromaticAberration, 0) && same(grain, 0) && same(distortion, 0);
}

glm::vec3 PostLook::Grade(const glm::vec3& color) const {
  glm::vec3 c = color * brightness * tint;
  float luma = glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f));
  // A saturation above 1 extrapolates past the colour, away from its grey. The luma weights sum to
  // 1, so a grey stays as it is.
  c = glm::mix(glm::vec3(luma), c, saturation);
  // Pivots on 0.5: with contrast 1.3, 0.7 becomes 0.2 * 1.3 + 0.5 = 0.76. The result can leave
  // 0..1, hence the clamp.
  c = (c - 0.5f) * contrast + 0.5f;
  return glm::clamp(c, 0.0f, 1.0f);
}

}  // namespace engine
