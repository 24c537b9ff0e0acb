// Writes 16-bit PCM WAV files, whole, through a temporary file renamed into place (an
// interrupted build never leaves half a sound behind).
#pragma once

#include <string>

#include "Dsp.h"

namespace synth {

// Mono writes `s.l` only; `rate` is the frames per second. False (with the reason) if the file
// cannot be written.
bool WriteWav(const std::string& path, const Stereo& s, bool stereo, int rate, std::string* error);

}  // namespace synth
