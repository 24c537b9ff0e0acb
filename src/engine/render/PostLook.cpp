#include "engine/render/PostLook.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

PostLook PostLook::Rewind() {
  PostLook l;
  l.saturation = 0.28f;
  l.contrast = 1.18f;
  l.brightness = 0.96f;
  l.tint = {0.74f, 0.90f, 1.30f};
  l.vignette = 0.92f;
  l.vignetteSoftness = 0.62f;
  l.vignetteColor = {0.01f, 0.03f, 0.10f};
  l.scanlines = 0.32f;
  l.chromaticAberration = 0.006f;
  l.grain = 0.06f;
  l.distortion = 0.0025f;
  return l;
}

PostLook PostLook::SlowMotion() {
  PostLook l;
  l.saturation = 1.18f;
  l.contrast = 1.06f;
  l.brightness = 1.05f;
  l.tint = {1.16f, 1.0f, 0.70f};
  l.vignette = 0.42f;
  l.vignetteSoftness = 0.85f;
  l.vignetteColor = {0.16f, 0.08f, 0.0f};
  l.chromaticAberration = 0.0015f;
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
  return same(saturation, n.saturation) && same(contrast, n.contrast) && same(brightness, n.brightness) &&
         same(tint.r, 1) && same(tint.g, 1) && same(tint.b, 1) && same(vignette, 0) && same(scanlines, 0) &&
         same(chromaticAberration, 0) && same(grain, 0) && same(distortion, 0);
}

glm::vec3 PostLook::Grade(const glm::vec3& color) const {
  glm::vec3 c = color * brightness * tint;
  float luma = glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f));
  c = glm::mix(glm::vec3(luma), c, saturation);
  c = (c - 0.5f) * contrast + 0.5f;
  return glm::clamp(c, 0.0f, 1.0f);
}

}  // namespace engine
