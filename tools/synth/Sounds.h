// The catalogue of every sound the game plays: interface sounds, the three clips of each time
// effect, the character's voice and movement, hazards, the menu's music and the themes of the
// tutorial and the levels. Each entry renders its finished samples (levels set, edges faded,
// loops seamless) at its rate.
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
  int rate = kRate;              // frames per second; the music's is kMusicRate
};

const std::vector<Sound>& Catalogue();

}  // namespace synth
