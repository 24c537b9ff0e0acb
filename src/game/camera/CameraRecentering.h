// The player's choice of whether the gameplay camera comes round behind the character by itself:
// sits on the camera rig and switches the recentring of every free-look camera under it after
// the preference "CAMERA_RECENTER" (1 on, 0 off; on when the player never chose). Read every
// frame, so the settings screen's switch takes effect at once.
#pragma once

#include "engine/core/Component.h"

class CameraRecentering : public engine::Component {
 public:
  static constexpr const char* kPreferenceKey = "CAMERA_RECENTER";

  static bool Enabled();

  void OnStart() override;
  void OnFrame() override;

 private:
  void Apply();
};
