// The scene's interface sounds: one controller per scene plays the clip of an ESFXID on its
// single audio source (a new sound cuts off the one playing). Callers reach it through
// mInstance. The sound-effect switch of the settings is the component's own enabled flag:
// disabled, it plays nothing. At creation it follows the stored switch ("SFX_TOGGLE").
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/flow/ESFXID.h"

namespace engine {
class AudioSource;
}

class SFXController : public engine::Component {
 public:
  static inline const std::string SFX_TOGGLE = "SFX_TOGGLE";
  // The scene's controller; reads null once its scene is gone.
  static engine::Ref<SFXController> mInstance;

  // The clip of each ESFXID, in its order (the generated interface sounds by default).
  std::vector<std::string> sfxs{"ui_button_forward", "ui_button_backward", "ui_scrolling", "ui_settings_dialog",
                                "ui_slam",           "ui_time_pick_up"};
  engine::AudioSource* source = nullptr;  // on the same object, found at creation

  // `loop` is accepted for the callers' sake and not used: interface sounds play once.
  void PlaySFX(ESFXID id, bool loop = false);

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnDestroy() override;
};
