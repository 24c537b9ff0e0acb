// The catalogue of every sound the game plays: interface sounds, the three clips of each time
// effect, the character's voice and movement, hazards, and the two music loops. Each entry
// renders its finished samples (levels set, edges faded, loops seamless).
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"

namespace synth {

struct Sound {
  std::string name;  // the file name, generated/audio/NAME.wav, and the name the game asks for
  bool loop = false;
  bool stereo = false;
  Stereo (*render)() = nullptr;  // mono sounds fill only the left channel
};

const std::vector<Sound>& Catalogue();

}  // namespace synth
