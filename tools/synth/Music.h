// The two music loops: the level's (driving, A minor) and the menu's (calm, C major). Both are
// a few bars long and loop without a seam: notes and echoes that ring past the last bar wrap
// into the first.
#pragma once

#include "Dsp.h"

namespace synth {

Stereo LevelMusic();
Stereo MenuMusic();

}  // namespace synth
