/*
 * Copies one stored preference into the recentring flag of the free-look cameras under this
 * object, at the start and again every frame.
 */
#include "game/camera/CameraRecentering.h"

#include "engine/camera/FreeLookCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"

ENGINE_REGISTER_COMPONENT(CameraRecentering);

bool CameraRecentering::Enabled() {
  // The key is looked up first so that a missing one counts as on, not as 0.
  return !engine::Preferences::HasKey(kPreferenceKey) || engine::Preferences::GetInt(kPreferenceKey) != 0;
}

void CameraRecentering::OnStart() { Apply(); }

void CameraRecentering::OnFrame() { Apply(); }

void CameraRecentering::Apply() {
  const bool on = Enabled();
  for (engine::FreeLookCamera* camera : object().GetComponentsInChildren<engine::FreeLookCamera>(true))
    camera->m_RecenterToTargetHeading.m_enabled = on;
}
