// A camera guide: a trigger volume that, while the player is inside, takes the gameplay camera
// off the character to show something: the state-driven camera follows guidePosition and looks at
// pointOfInterest. Leaving gives the camera back what it followed and looked at before, blended
// by the camera (m_BlendOnExit) or at once. One guide at a time: Globals::s_IsCameraGuideActive;
// guide volumes must not overlap. The flag is cleared when a scene starts, so a scene left from
// inside a guide does not switch off every guide after it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class StateDrivenCamera;
class Transform;
}  // namespace engine

class CameraGuide : public engine::Component {
 public:
  engine::Ref<engine::StateDrivenCamera> m_StateDrivenCamera;  // found in the scene if not set
  engine::Ref<engine::Transform> guidePosition;                // optional
  engine::Ref<engine::Transform> pointOfInterest;              // optional
  engine::Ref<engine::Transform> originalFollow;               // saved on entry
  engine::Ref<engine::Transform> originalLookAt;               // saved on entry
  bool m_BlendOnExit = true;

  // Gives the camera back when the player is put somewhere else while inside this guide (a
  // tutorial respawn), as leaving the volume would.
  void OnRespawnDuringTutorial();
  // The guide the player is in now, if any.
  static CameraGuide* Active();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void Restore();
};
