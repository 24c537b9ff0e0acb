#include "engine/render/Camera.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Camera);

Camera* Camera::main() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  if (!s) return nullptr;
  for (SceneObject* o : s->FindObjectsWithTag("MainCamera"))
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  return nullptr;
}

void Camera::Describe(Fields& f) {
  f("fieldOfView", fieldOfView);
  f("nearClip", nearClip);
  f("farClip", farClip);
  f.Require(fieldOfView > 0 && fieldOfView < 180, "fieldOfView", "must be between 0 and 180 degrees");
  f.Require(nearClip > 0 && farClip > nearClip, "farClip", "needs 0 < nearClip < farClip");
}

}  // namespace engine
