/*
 * Finds the scene's main camera and converts between world space and screen pixels. ViewMatrix and
 * ProjectionMatrix carry a point from the world to clip space, and WorldToScreenPoint finishes the
 * trip to pixels. ScreenPointToRay goes the other way from the field of view alone, so a change to
 * the projection must be made there too.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Camera);

// Null without an engine, an active scene or a usable tagged camera, so callers must check. Where
// several qualify, the first in the tag index's order wins.
Camera* Camera::main() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  if (!s) return nullptr;
  // Asked for every frame by many (billboards, input, the renderer): the tag's index, not a scan.
  static const std::string kMainCamera = "MainCamera";
  for (SceneObject* o : s->ObjectsTagged(kMainCamera)) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  }
  return nullptr;
}

void Camera::Describe(Fields& f) {
  f("fieldOfView", fieldOfView);
  f("nearClip", nearClip);
  f("farClip", farClip);
  // Checked after the fields are visited, so newly read values are tested. At 180 degrees the
  // tangent of the half angle has no finite value, and equal clip distances would divide by zero.
  f.Require(fieldOfView > 0 && fieldOfView < 180, "fieldOfView", "must be between 0 and 180 degrees");
  f.Require(nearClip > 0 && farClip > nearClip, "farClip", "needs 0 < nearClip < farClip");
}

glm::mat4 Camera::ViewMatrix() const {
  // The camera's world pose without scale: a scaled camera object must not squash the picture.
  const Transform& t = transform();
  // Rotation applies first, then translation. Inverted, an unrotated camera at z = -10 sees the
  // world's origin at z = 10.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  // LH keeps +z ahead, and NO gives the -1 to 1 depth range of OpenGL's clip space.
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec2 size = Screen::size();
  glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = ProjectionMatrix(size.x / size.y) * view;
  // w is the depth ahead of the camera. Near zero it is replaced to avoid a division by zero;
  // behind the camera it stays negative, which mirrors x and y, so callers should check the
  // returned z.
  float w = std::abs(clip.w) > 1e-7f ? clip.w : 1e-7f;
  glm::vec2 ndc{clip.x / w, clip.y / w};
  return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, view.z};
}

void Camera::ScreenPointToRay(const glm::vec2& screen, glm::vec3& origin, glm::vec3& direction) const {
  glm::vec2 size = Screen::size();
  glm::vec2 ndc{screen.x / size.x * 2.0f - 1.0f, screen.y / size.y * 2.0f - 1.0f};
  float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point on the plane one unit ahead. With 60 degrees and 1280x720, the middle of the right
  // edge has ndc.x = 1, giving x = 0.577 * 1.778, about 1.03.
  glm::vec3 local{ndc.x * tanHalf * (size.x / size.y), ndc.y * tanHalf, 1.0f};
  origin = transform().position();
  direction = math::Normalized(transform().rotation() * local);
}

}  // namespace engine
