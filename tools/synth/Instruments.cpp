/*
 * Renders single notes and hits, one frame at a time, into new mono buffers. A renderer sizes its
 * buffer from the requested time, takes waves from Osc or noise from Rng, and shapes them with
 * filters and envelopes read at i / kRate. Oscillators, filters and generators are local to a
 * call, so equal arguments give equal samples. Levels are not normalised; the caller sets the gain
 * when it mixes.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>

namespace synth {

Mono Pluck(double hz, double seconds, float brightness) {
  Mono m(static_cast<size_t>(Frames(seconds)));
  Osc a, b, c;
  OnePole tone;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float body = a.Triangle(hz) * Perc(t, 0.003, seconds * 0.9);
    const float shine = (b.Sine(hz * 2) * 0.5f + c.Sine(hz * 3) * 0.25f) * Perc(t, 0.002, seconds * 0.35);
    // The cut-off follows its own envelope, so the tone darkens as it fades: at brightness 0.7 it
    // peaks near 4300 Hz and sinks towards 800 Hz.
    tone.SetLowPass(800 + 5000 * brightness * Perc(t, 0.001, seconds * 0.5));
    m[i] = tone.LowPass(body + brightness * shine);
  }
  return m;
}

Mono Bell(double hz, double seconds, float ratio, float index) {
  Mono m(static_cast<size_t>(Frames(seconds)));
  Osc car, mod;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float env = Perc(t, 0.002, seconds);
    const float modEnv = Perc(t, 0.001, seconds * 0.4);
    // The modulator swings the carrier's frequency by up to index * hz. Its envelope is shorter
    // than the note's, so the strike is bright and the tail close to a pure sine. An index above 1
    // can make the frequency negative, which Osc accepts.
    const double fm = index * modEnv * mod.Sine(hz * ratio) * hz;
    m[i] = car.Sine(hz + fm) * env;
  }
  return m;
}

Mono EPiano(double hz, double held, double release) {
  Mono m(static_cast<size_t>(Frames(held + release)));
  Osc car, mod, sub;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float env = Adsr(t, 0.004, 1.2, 0.35f, held, release);
    const float bark = Perc(t, 0.001, 0.5);
    // A modulator at the carrier's own pitch keeps the overtones harmonic. The depth falls from
    // 1.9 to 0.3 as `bark` dies away.
    const double fm = (0.3 + 1.6 * bark) * mod.Sine(hz) * hz;
    m[i] = env * (0.8f * car.Sine(hz + fm) + 0.2f * sub.Sine(hz * 0.5));
  }
  return m;
}

Mono Pad(double hz, double held, double attack, double release, float cutoff, uint64_t seed) {
  Mono m(static_cast<size_t>(Frames(held + release)));
  Rng rng(seed);
  // Random start phases keep the three saws from lining up at the first frame; another seed gives
  // another blend.
  Osc o1(rng.Uniform()), o2(rng.Uniform()), o3(rng.Uniform());
  Biquad lp;
  lp.LowPass(cutoff, 0.6);
  const double d = std::pow(2.0, 7.0 / 1200.0);  // seven cents of detune: a slow chorus
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float env = Adsr(t, attack, 0.3, 0.85f, held, release);
    // The third saw sits an octave down. The sum can reach 2.6, and 0.33 brings that to about 0.86
    // before the filter.
    const float x = o1.Saw(hz) + o2.Saw(hz * d) + 0.6f * o3.Saw(hz / d * 0.5);
    m[i] = lp.Process(x * 0.33f) * env;
  }
  return m;
}

Mono Bass(double hz, double held, float cutoff) {
  const double release = 0.08;
  Mono m(static_cast<size_t>(Frames(held + release)));
  Osc saw, sine;
  Biquad lp;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float env = Adsr(t, 0.004, 0.15, 0.6f, held, release);
    // Retuned on every frame: with cutoff 900 the filter closes from 1020 Hz to 120 Hz. The sine
    // bypasses it, so the low end stays.
    lp.LowPass(120 + cutoff * Perc(t, 0.002, 0.35), 0.9);
    m[i] = env * (0.55f * lp.Process(saw.Saw(hz)) + 0.6f * sine.Sine(hz));
  }
  return m;
}

Mono SubBass(double hz, double held) {
  const double release = 0.15;
  Mono m(static_cast<size_t>(Frames(held + release)));
  Osc s, h;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float env = Adsr(t, 0.02, 0.2, 0.8f, held, release);
    m[i] = env * (s.Sine(hz) + 0.15f * h.Sine(hz * 2));
  }
  return m;
}

Mono Kick(float punch) {
  const double seconds = 0.42;
  Mono m(static_cast<size_t>(Frames(seconds)));
  Osc o;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // At punch 0.8 the pitch drops from 203 Hz towards 45 Hz. Osc adds up phase, so the glide has
    // no clicks.
    const double hz = 45 + (110 + 60 * punch) * std::exp(-t * 28);
    m[i] = o.Sine(hz) * Perc(t, 0.0015, seconds);
  }
  return m;
}

Mono Snare(uint64_t seed, float tone) {
  const double seconds = 0.3;
  Mono m(static_cast<size_t>(Frames(seconds)));
  Rng rng(seed);
  Osc body;
  Biquad bp;
  bp.BandPass(1800, 0.7);
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float noise = bp.Process(rng.Bipolar()) * Perc(t, 0.001, 0.22);
    const float drum = body.Sine(185 + 40 * std::exp(-t * 40)) * Perc(t, 0.001, 0.12);
    m[i] = noise * 1.4f + tone * drum;
  }
  return m;
}

Mono Hat(uint64_t seed, double decay) {
  // The extra 0.01 s leaves room for the attack before the decay, so the hit has fallen 60 dB
  // before the buffer ends.
  Mono m(static_cast<size_t>(Frames(decay + 0.01)));
  Rng rng(seed);
  Biquad hp, hp2;
  hp.HighPass(7000, 0.7);
  hp2.HighPass(7000, 0.7);
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    m[i] = hp2.Process(hp.Process(rng.Bipolar())) * Perc(t, 0.0008, decay);
  }
  return m;
}

Mono Shaker(uint64_t seed) {
  const double seconds = 0.09;
  Mono m(static_cast<size_t>(Frames(seconds)));
  Rng rng(seed);
  Biquad bp;
  bp.BandPass(5200, 1.2);
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    m[i] = bp.Process(rng.Bipolar()) * Swell(t, seconds);
  }
  return m;
}

Mono Whoosh(double seconds, double fromHz, double toHz, double q, uint64_t seed) {
  Mono m(static_cast<size_t>(Frames(seconds)));
  Rng rng(seed);
  Biquad bp;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / seconds;
    // Moves by equal ratios rather than equal steps: from 500 to 3000 Hz the halfway point is
    // about 1225 Hz. Both ends must be above 0.
    bp.BandPass(fromHz * std::pow(toHz / fromHz, u), q);
    m[i] = bp.Process(rng.Bipolar()) * Swell(t, seconds);
  }
  return m;
}

Mono Thump(double seconds, double fromHz, double toHz, float grit, uint64_t seed) {
  Mono m(static_cast<size_t>(Frames(seconds)));
  Rng rng(seed);
  Osc o;
  Biquad lp;
  lp.LowPass(900, 0.7);
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = toHz + (fromHz - toHz) * std::exp(-t * 18);
    const float tone = o.Sine(hz) * Perc(t, 0.002, seconds);
    const float crack = lp.Process(rng.Bipolar()) * Perc(t, 0.001, seconds * 0.3);
    m[i] = tone + grit * crack;
  }
  return m;
}

Mono Ring(const double* partials, int count, double seconds, double baseDecay, uint64_t seed) {
  Mono m(static_cast<size_t>(Frames(seconds)));
  Rng rng(seed);
  for (int p = 0; p < count; ++p) {
    Osc o(rng.Uniform());
    // Higher partials fade sooner and start quieter: the fourth (p = 3) gets baseDecay / 2.05 and
    // gain 1/4. `partials` must hold `count` values.
    const double decay = baseDecay / (1.0 + 0.35 * p);
    const float gain = 1.0f / (1.0f + p);
    for (size_t i = 0; i < m.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      m[i] += gain * o.Sine(partials[p]) * Perc(t, 0.001, decay);
    }
  }
  return m;
}

}  // namespace synth
