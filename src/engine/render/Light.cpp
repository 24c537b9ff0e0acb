/*
 * Picks the scene's sun by scanning for the first enabled light, and turns its transform's forward
 * into a unit direction.
 */
#include "engine/render/Light.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Light);

Light* Light::sun() {
  Engine* e = Engine::Current();
  // With no engine or no active scene the answer is null, so callers must handle having no sun.
  Scene* s = e ? e->activeScene() : nullptr;
  if (!s) return nullptr;
  for (Light* l : s->FindObjectsOfType<Light>())
    if (l->enabled()) return l;
  return nullptr;
}

glm::vec3 Light::direction() const { return math::Normalized(transform().forward()); }

void Light::Describe(Fields& f) {
  f("color", color);
  f("intensity", intensity);
  f("shadows", shadows);
  f("shadowStrength", shadowStrength);
  // Zero intensity passes.
  f.Require(intensity >= 0, "intensity", "must not be negative");
  f.Require(shadowStrength >= 0 && shadowStrength <= 1, "shadowStrength", "must be between 0 and 1");
}

}  // namespace engine
