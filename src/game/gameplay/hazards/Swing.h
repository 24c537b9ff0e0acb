// The swish of a swinging hazard: its animation calls PlaySwishSound at the fast part of each
// swing; the sound plays only when sound effects are switched on ("SFX_TOGGLE" stored as 1).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

class Swing : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> source;

  void PlaySwishSound();

  void Describe(engine::Fields& f) override;
};
