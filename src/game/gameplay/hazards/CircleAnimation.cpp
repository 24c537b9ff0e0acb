/*
 * Each frame turns the objects in animObjects by an angle proportional to the frame's time, so the
 * pace does not depend on the frame rate.
 */
#include "game/gameplay/hazards/CircleAnimation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(CircleAnimation);

void CircleAnimation::Describe(engine::Fields& f) {
  f("animObjects", animObjects);
  f("m_UnscaledTime", m_UnscaledTime);
}

void CircleAnimation::OnFrame() {
  const float dt = m_UnscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  // A frame of 0.02 s turns them 2 degrees; empty references are skipped.
  for (auto& o : animObjects)
    if (o) o->transform().Rotate(glm::vec3(0.0f, 0.0f, 100.0f * dt), true);
}
