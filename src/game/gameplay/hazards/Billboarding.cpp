/*
 * Copies the main camera's rotation onto the object; with no main camera, the old rotation stays.
 */
#include "game/gameplay/hazards/Billboarding.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

ENGINE_REGISTER_COMPONENT(Billboarding);

void Billboarding::OnFrame() {
  if (engine::Camera* cam = engine::Camera::main()) transform().SetRotation(cam->transform().rotation());
}
