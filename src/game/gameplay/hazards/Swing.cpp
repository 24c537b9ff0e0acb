/*
 * Exposes the swish to callers by the method name "PlaySwishSound". A missing source, or a sound
 * preference that was never stored, leaves the swing silent.
 */
#include "game/gameplay/hazards/Swing.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/platform/Preferences.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(Swing);

void Swing::Describe(engine::Fields& f) {
  f("source", source);
  f.Method("PlaySwishSound", [this](const engine::MethodArg&) { PlaySwishSound(); });
}

void Swing::PlaySwishSound() {
  if (source && engine::Preferences::HasKey(Globals::SFX_TOGGLE) &&
      engine::Preferences::GetInt(Globals::SFX_TOGGLE) == 1)
    source->Play();
}
