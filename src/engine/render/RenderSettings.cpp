/*
 * Finds the surroundings settings to draw with and reads them from scene data. Active takes the
 * first enabled component of the active scene and falls back to one shared default object, so
 * callers get a valid reference even without an engine or a scene.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::RenderSettings);

const RenderSettings& RenderSettings::Defaults() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const RenderSettings defaults;
  return defaults;
}

const RenderSettings& RenderSettings::Active() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  if (s)
    for (RenderSettings* r : s->FindObjectsOfType<RenderSettings>())
      if (r->enabled()) return *r;
  return Defaults();
}

void RenderSettings::Describe(Fields& f) {
  f("skyTopColor", skyTopColor);
  f("skyHorizonColor", skyHorizonColor);
  f("groundColor", groundColor);
  f("ambientIntensity", ambientIntensity);
  f("sunDisc", sunDisc);
  f("fog", fog);
  f("fogColor", fogColor);
  f("fogStart", fogStart);
  f("fogEnd", fogEnd);
  f("shadowDistance", shadowDistance);
  // Checked only after both distances have been read, since either may have changed; equal values
  // are refused too.
  f.Require(fogEnd > fogStart, "fogEnd", "must be beyond fogStart");
  f.Require(shadowDistance > 0, "shadowDistance", "must be above 0");
  f.Require(ambientIntensity >= 0, "ambientIntensity", "must not be negative");
}

}  // namespace engine
