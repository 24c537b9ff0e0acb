/*
 * Lends the state-driven camera to a trigger volume: entry saves the camera's two targets and puts
 * the guide's own in their place, and Restore puts the saved ones back. Who holds the camera is
 * kept in a global flag and one static reference shared by all guides, set together on entry and
 * cleared together in Restore. Leaving the volume and the respawn method both end in Restore, and
 * both act just for the guide that holds the reference.
 */
#include "game/camera/CameraGuide.h"

#include "engine/camera/StateDrivenCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(CameraGuide);

namespace {
engine::Ref<CameraGuide>& ActiveGuide() {
  static engine::Ref<CameraGuide> guide;
  return guide;
}
}  // namespace

// The flag is tested first, so once it is cleared elsewhere this gives null even if the reference
// still names a guide.
CameraGuide* CameraGuide::Active() { return Globals::s_IsCameraGuideActive ? ActiveGuide().get() : nullptr; }

void CameraGuide::Describe(engine::Fields& f) {
  f("m_StateDrivenCamera", m_StateDrivenCamera);
  f("guidePosition", guidePosition);
  f("pointOfInterest", pointOfInterest);
  f("m_BlendOnExit", m_BlendOnExit);
  f.Method("OnRespawnDuringTutorial", [this](const engine::MethodArg&) { OnRespawnDuringTutorial(); });
}

void CameraGuide::OnCreate() {
  if (!m_StateDrivenCamera) m_StateDrivenCamera = scene().FindObjectOfType<engine::StateDrivenCamera>();
}

void CameraGuide::OnDestroy() {
  if (ActiveGuide().get() == this) ActiveGuide().reset();
}

void CameraGuide::OnTriggerEnter(engine::Collider& other) {
  // Entering a second guide while one is active is ignored; otherwise it would save the first
  // guide's points as the originals.
  if (!other.object().CompareTag("Player") || Globals::s_IsCameraGuideActive) return;
  engine::Log::Info("ENTERING CAMERA GUIDE");
  Globals::s_IsCameraGuideActive = true;
  // Claimed before the camera test, so that without a camera the exit still matches this guide and
  // clears the flag.
  ActiveGuide() = this;
  engine::StateDrivenCamera* cam = m_StateDrivenCamera.get();
  if (!cam) return;
  originalFollow = cam->Follow();
  originalLookAt = cam->LookAt();
  if (guidePosition) {
    cam->SetFollow(guidePosition.get());
    // The camera jumps to the guide point instead of travelling there.
    glm::vec3 from = originalFollow ? originalFollow->position() : guidePosition->position();
    // The delta is new target minus old: from x = 2 to a guide at x = 10 it is 8. With no earlier
    // target it is zero.
    cam->OnTargetObjectWarped(guidePosition.get(), guidePosition->position() - from);
  }
  if (pointOfInterest) cam->SetLookAt(pointOfInterest.get());
}

void CameraGuide::OnTriggerExit(engine::Collider& other) {
  if (!other.object().CompareTag("Player") || ActiveGuide().get() != this) return;
  engine::Log::Info("EXITING CAMERA GUIDE " + (originalFollow ? originalFollow->object().name() : std::string()));
  Restore();
}

void CameraGuide::OnRespawnDuringTutorial() {
  engine::Log::Info(std::string("CAMERA GUIDE : OnRespawnDuringTutorial ") +
                    (Globals::s_IsCameraGuideActive ? "True" : "False"));
  if (Globals::s_IsCameraGuideActive && ActiveGuide().get() == this) Restore();
}

void CameraGuide::Restore() {
  // Released before the camera test, so a missing camera cannot block later guides.
  Globals::s_IsCameraGuideActive = false;
  ActiveGuide().reset();
  engine::StateDrivenCamera* cam = m_StateDrivenCamera.get();
  if (!cam) return;
  cam->SetFollow(originalFollow.get());
  // The reverse of the entry warp, -8 in the same example if the character has not moved. When
  // blending it is left out, and the camera travels back by itself.
  if (!m_BlendOnExit && guidePosition && originalFollow)
    cam->OnTargetObjectWarped(originalFollow.get(), originalFollow->position() - guidePosition->position());
  cam->SetLookAt(originalLookAt.get());
  // A look-at target that is also the follow target has just been warped with it: warping it
  // again would throw the camera twice as far.
  if (!m_BlendOnExit && pointOfInterest && originalLookAt && originalLookAt != originalFollow)
    cam->OnTargetObjectWarped(originalLookAt.get(), originalLookAt->position() - pointOfInterest->position());
}
