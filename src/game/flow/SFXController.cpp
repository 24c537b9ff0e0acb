/*
 * Plays interface sounds by using the ESFXID value as an index into sfxs and handing that clip to
 * the one AudioSource on its object. OnCreate finds the source and publishes the controller in
 * mInstance, so callers must expect null before that.
 */
#include "game/flow/SFXController.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"

ENGINE_REGISTER_COMPONENT(SFXController);

engine::Ref<SFXController> SFXController::mInstance;

void SFXController::Describe(engine::Fields& f) {
  f("sfxs", sfxs);
  if (f.reading()) {
    // The clip is chosen by position, so a missing entry would shift or drop sounds.
    f.Require(sfxs.size() == 6, "sfxs",
              "needs one clip for each of the 6 interface sounds, has " + std::to_string(sfxs.size()));
    for (size_t i = 0; i < sfxs.size(); ++i)
      f.Require(engine::AudioClip::Exists(sfxs[i]), "sfxs",
                "entry " + std::to_string(i) + ": no generated sound named \"" + sfxs[i] + "\"");
  }
  f.Method("PlaySFX", [this](const engine::MethodArg& a) { PlaySFX(static_cast<ESFXID>(a.Int())); });
}

void SFXController::OnCreate() {
  // The first controller keeps the slot; a later one does not replace it while it exists.
  if (!mInstance) mInstance = this;
  source = GetComponent<engine::AudioSource>();
  if (!source) engine::Log::Error("SFXController on \"" + object().name() + "\" has no AudioSource: it stays silent");
  // An absent key leaves the flag as the scene set it.
  if (engine::Preferences::HasKey(SFX_TOGGLE)) SetEnabled(engine::Preferences::GetInt(SFX_TOGGLE) == 1);
}

void SFXController::OnDestroy() {
  // Only the published controller clears the slot, so destroying a second one leaves the first
  // reachable.
  if (mInstance.get() == this) mInstance.reset();
}

void SFXController::PlaySFX(ESFXID id, bool /*loop*/) {
  if (!enabled() || !source) return;
  const int index = static_cast<int>(id);
  if (index < 0 || index >= static_cast<int>(sfxs.size())) {
    engine::Log::Error("SFXController on \"" + object().name() + "\": no clip for sound " + std::to_string(index));
    return;
  }
  source->clip = sfxs[static_cast<size_t>(index)];
  source->Play();
}
