// The character's voice: a glottal buzz and breath shaped by three vowel formants, with a
// pitch contour, vibrato and an optional breathy onset ("h").
#pragma once

#include <cstdint>

#include "Dsp.h"

namespace synth {

struct Vowel {
  float f1, f2, f3;   // formant centres, Hz
  static Vowel A();   // "ah"
  static Vowel O();   // "oh"
  static Vowel U();   // "oo"
  static Vowel Uh();  // "uh"
  static Vowel E();   // "eh"
  static Vowel M();   // a closed, nasal hum
};

struct VoiceLine {
  double seconds = 0.3;
  double pitchFrom = 200, pitchTo = 200;  // Hz
  double pitchCurve = 1;                  // >1 holds the start pitch longer
  Vowel from = Vowel::Uh(), to = Vowel::Uh();
  double aspiration = 0;  // seconds of breath before the voice sets in
  float breath = 0.08f;   // breath mixed under the voice
  float vibratoHz = 5.5f;
  float vibratoCents = 0;
  float roughness = 0;  // pitch jitter, for strained sounds
  double attack = 0.02;
  double release = 0.12;  // fade at the end
  uint64_t seed = 1;
};

Mono Voice(const VoiceLine& line);

}  // namespace synth
