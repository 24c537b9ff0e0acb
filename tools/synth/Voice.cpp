/*
 * Renders one voice line a sample at a time, as source then filter. A sawtooth and low-passed
 * noise are mixed into a source, which feeds three parallel band-pass filters that glide between
 * two vowels, and an envelope shapes their sum. Pitch jitter and breath draw in turn from one
 * generator, so an added or reordered draw changes the noise a seed gives.
 */
#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace synth {

Vowel Vowel::A() { return {760, 1150, 2500}; }
Vowel Vowel::O() { return {560, 850, 2450}; }
Vowel Vowel::U() { return {340, 820, 2300}; }
Vowel Vowel::Uh() { return {640, 1200, 2450}; }
Vowel Vowel::E() { return {560, 1800, 2550}; }
Vowel Vowel::M() { return {280, 1100, 2300}; }

Mono Voice(const VoiceLine& v) {
  Mono m(static_cast<size_t>(Frames(v.seconds)));
  Rng rng(v.seed);
  Osc glottis, vibrato;
  OnePole tilt, breathTone, jitter;
  tilt.SetLowPass(2600);
  breathTone.SetLowPass(5000);
  jitter.SetLowPass(30);
  Biquad f1, f2, f3;
  const double voicedFrom = v.aspiration;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / v.seconds;
    // Interpolates by ratio, so equal steps sound equal: 200 to 400 Hz with curve 2 is about 238
    // Hz halfway.
    double hz = v.pitchFrom * std::pow(v.pitchTo / v.pitchFrom, std::pow(u, v.pitchCurve));
    hz *= std::pow(2.0, v.vibratoCents / 1200.0 * vibrato.Sine(v.vibratoHz));
    hz *= 1.0 + v.roughness * 8.0 * jitter.LowPass(rng.Bipolar());
    const float buzz = tilt.LowPass(glottis.Saw(hz));
    const float air = breathTone.LowPass(rng.Bipolar());

    // The breathy onset fades into the voice.
    float voiced = 1, breath = v.breath;
    if (t < voicedFrom) {
      voiced = 0;
      breath = 0.6f * static_cast<float>(t / std::max(1e-3, voicedFrom));
    } else if (t < voicedFrom + 0.03) {
      // With zero aspiration this branch still runs from the first sample, so breath starts at 0.6
      // and settles over 30 ms.
      voiced = static_cast<float>((t - voicedFrom) / 0.03);
      breath = v.breath + (0.6f - v.breath) * (1 - voiced);
    }
    const float src = voiced * buzz + breath * air;

    const double s = u * u * (3 - 2 * u);
    const double a = v.from.f1 + (v.to.f1 - v.from.f1) * s;
    const double b = v.from.f2 + (v.to.f2 - v.from.f2) * s;
    const double c = v.from.f3 + (v.to.f3 - v.from.f3) * s;
    f1.BandPass(a, a / 90);
    f2.BandPass(b, b / 110);
    f3.BandPass(c, c / 160);
    const float shaped = f1.Process(src) + 0.55f * f2.Process(src) + 0.25f * f3.Process(src);

    // The floor keeps a zero attack from dividing by zero.
    float env = static_cast<float>(std::min(1.0, t / std::max(1e-3, v.attack)));
    const double left = v.seconds - t;
    if (left < v.release) env *= static_cast<float>(std::pow(left / v.release, 1.5));
    m[i] = shaped * env;
  }
  return m;
}

}  // namespace synth
