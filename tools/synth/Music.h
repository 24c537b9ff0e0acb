// The music: the menu's loop and a theme for the tutorial and for each level, chosen by the level
// file (the level kit's "music"). A theme is 32 bars (60 to 90 s at its tempo) in five parts: an
// intro, a first tune, a second over other chords, the first again with a counter-line and more
// drums, and a quiet bridge that leads back into the intro, so the loop has no seam to hear.
// Notes and echoes that ring past the last bar wrap into the first.
//
// Music is written mono at half rate (kMusicRate): a minute of it is 2.6 MB as WAV, and the page's
// download of the browser build counts every second of it.
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"

namespace synth {

inline constexpr int kMusicRate = kRate / 2;

Stereo MenuMusic();

struct ThemeEntry {
  std::string name;  // the clip's name: "music_" and the setting
  Stereo (*render)();
};
// The tutorial's and the eight levels' themes.
const std::vector<ThemeEntry>& Themes();

// Stereo at kRate to mono at kMusicRate: the channels summed, a low-pass below the new Nyquist
// frequency run round the loop (so the seam stays clean), every other sample kept.
Stereo ToMusicRate(const Stereo& loop);

}  // namespace synth
