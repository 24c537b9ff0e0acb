/*
 * Reduces the volumes of a scene to a single look. ActiveLook gathers them from the active scene
 * and hands them to Blend, which fades a neutral look toward each live volume in turn, lowest
 * priority first. SetLook and Describe fill a volume's settings from a preset name, and Describe
 * then lets single fields override the preset.
 */
#include "engine/render/PostProcessVolume.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::PostProcessVolume);

bool PostProcessVolume::SetLook(const std::string& name) {
  auto l = PostLook::Named(name);
  if (!l) return false;
  look = name;
  settings = *l;
  return true;
}

PostLook PostProcessVolume::Blend(const std::vector<PostProcessVolume*>& volumes) {
  std::vector<PostProcessVolume*> live;
  for (PostProcessVolume* v : volumes)
    if (v && v->isActiveAndEnabled() && v->weight > 0) live.push_back(v);
  // The sort is stable, so volumes of equal priority keep the order they were passed in.
  std::stable_sort(live.begin(), live.end(),
                   [](PostProcessVolume* a, PostProcessVolume* b) { return a->priority < b->priority; });
  PostLook result = PostLook::Neutral();
  // Later volumes cover earlier ones: with two at weight 0.5, the first ends up with a share of
  // 0.25, the second with 0.5 and neutral with 0.25.
  for (PostProcessVolume* v : live) result = PostLook::Lerp(result, v->settings, math::Clamp01(v->weight));
  return result;
}

PostLook PostProcessVolume::ActiveLook() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  if (!s) return PostLook::Neutral();
  return Blend(s->FindObjectsOfType<PostProcessVolume>());
}

void PostProcessVolume::Describe(Fields& f) {
  f("weight", weight);
  std::string before = look;
  f("look", look);
  if (f.reading()) {
    auto named = PostLook::Named(look);
    f.Require(named.has_value(), "look", "expected \"neutral\", \"rewind\" or \"slowmotion\", not \"" + look + "\"");
    // Only a changed name loads the preset, so reading the same name again keeps adjusted fields.
    // This must stay ahead of the field reads below, or the preset would overwrite them.
    if (look != before) settings = *named;
  }
  f("priority", priority);
  f("saturation", settings.saturation);
  f("contrast", settings.contrast);
  f("brightness", settings.brightness);
  f("tint", settings.tint);
  f("vignette", settings.vignette);
  f("vignetteSoftness", settings.vignetteSoftness);
  f("vignetteColor", settings.vignetteColor);
  f("scanlines", settings.scanlines);
  f("chromaticAberration", settings.chromaticAberration);
  f("grain", settings.grain);
  f("distortion", settings.distortion);
  f.Require(weight >= 0 && weight <= 1, "weight", "must be between 0 and 1");
}

}  // namespace engine
