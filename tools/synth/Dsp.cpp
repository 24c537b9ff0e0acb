/*
 * Turns times, notes and phases into audio samples, then filters, echoes, mixes and levels whole
 * buffers. Oscillators, filters and the random generator advance their own state by one sample per
 * call, so each voice or channel needs its own object, called in sample order. Envelopes hold no
 * state and depend only on the time passed in. Reverb and echo build their delay lines afresh on
 * each call and edit the buffer in place; for loops they run a first pass just to fill those
 * lines.
 */
#include "Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// At least one cycle is kept, so a very low pitch is raised rather than becoming zero. For
// example, 100.3 Hz over 2 s is 200.6 cycles, which rounds to 201 and gives 100.5 Hz.
double LoopSafe(double hz, double seconds) {
  const double cycles = std::max(1.0, std::round(hz * seconds));
  return cycles / seconds;
}

// The shifts and xors can never leave a state of zero, so the state must start non-zero. The
// multiplication scrambles only the returned value, not the state.
uint64_t Rng::Next() {
  s_ ^= s_ >> 12;
  s_ ^= s_ << 25;
  s_ ^= s_ >> 27;
  return s_ * 2685821657736338717ull;
}
// Keeps the top 24 bits, which a float holds exactly, so the largest result is just under 1 and
// never rounds up to it.
float Rng::Uniform() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
float Rng::Bipolar() { return Uniform() * 2.0f - 1.0f; }

// ---- oscillators ----

double Osc::Advance(double hz) {
  // Returns the phase from before the step, so the first sample sounds at the starting phase.
  last_ = phase_;
  phase_ += hz / kRate;
  phase_ -= std::floor(phase_);
  return last_;
}

namespace {
// The polyBLEP residual that rounds off a step at phase 0 (t in cycles, dt the step).
double Blep(double t, double dt) {
  if (dt <= 0) return 0;
  // Just after the step the residual climbs from -1 to 0 over one sample; just before it, below,
  // it climbs from 0 to 1.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0;
}
}  // namespace

float Osc::Sine(double hz) { return static_cast<float>(std::sin(kTwoPi * Advance(hz))); }

float Osc::Triangle(double hz) {
  const double p = Advance(hz);
  return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
}

float Osc::Saw(double hz) {
  const double dt = hz / kRate;
  const double p = Advance(hz);
  // The saw falls from 1 to -1 at the wrap, so the residual is subtracted. At p = 0 the plain
  // value -1 becomes 0, the middle of the jump.
  return static_cast<float>(2 * p - 1 - Blep(p, dt));
}

float Osc::Square(double hz, double width) {
  const double dt = hz / kRate;
  const double p = Advance(hz);
  double v = p < width ? 1.0 : -1.0;
  v += Blep(p, dt);
  // The falling edge lies at `width`, so the phase is measured from there and wrapped: p = 0.2
  // with width 0.5 gives -0.3, then 0.7.
  double q = p - width;
  q -= std::floor(q);
  v -= Blep(q, dt);
  return static_cast<float>(v);
}

// ---- envelopes ----

float Perc(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-6.907755 * (t - attack) / decay));  // -60 dB at `decay`
}

float Adsr(double t, double attack, double decay, float sustain, double length, double release) {
  if (t < 0) return 0;
  // The level while the note is held. The release starts from this level at `length`, so a note
  // let go mid-attack doesn't jump: attack 0.1 and length 0.05 release from 0.5.
  auto held = [&](double u) -> double {
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1.0 - (1.0 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < length) return static_cast<float>(held(t));
  const double r = (t - length) / release;
  return r >= 1 ? 0.0f : static_cast<float>(held(length) * (1.0 - r) * (1.0 - r));
}

float Swell(double t, double length) {
  if (t <= 0 || t >= length) return 0;
  return static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * t / length));
}

// ---- filters ----

void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::LowPass(double hz, double q) {
  // The clamp keeps w between 0 and pi, where sin(w), and so alpha, is positive for a positive q.
  const double w = kTwoPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
  const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(double hz, double q) {
  const double w = kTwoPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
  const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(double hz, double q) {
  const double w = kTwoPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
  const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::Process(float x) {
  // The history holds past inputs and outputs, not values scaled by the coefficients, and Set
  // leaves it alone, so a sweep carries on from the same signal.
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return static_cast<float>(y);
}

void OnePole::SetLowPass(double hz) { a_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
float OnePole::LowPass(float x) {
  y_ += a_ * (x - y_);
  return static_cast<float>(y_);
}

// ---- effects ----

namespace {

class Comb {
 public:
  explicit Comb(int n) : buf_(static_cast<size_t>(n), 0.0f) {}
  float Process(float x, float feedback, float damp) {
    float y = buf_[i_];
    // The smoothing sits inside the feedback path, so high frequencies die faster on every trip
    // round the line.
    store_ = y * (1 - damp) + store_ * damp;
    buf_[i_] = x + store_ * feedback;
    i_ = (i_ + 1) % buf_.size();
    return y;
  }

 private:
  std::vector<float> buf_;
  size_t i_ = 0;
  float store_ = 0;
};

class AllPass {
 public:
  explicit AllPass(int n) : buf_(static_cast<size_t>(n), 0.0f) {}
  float Process(float x) {
    float b = buf_[i_];
    float y = -x + b;
    buf_[i_] = x + b * 0.5f;
    i_ = (i_ + 1) % buf_.size();
    return y;
  }

 private:
  std::vector<float> buf_;
  size_t i_ = 0;
};

struct Room {
  std::vector<Comb> combs;
  std::vector<AllPass> passes;
  // The spread lengthens every line by the same number of frames, so two rooms fed the same input
  // ring differently.
  Room(int spread) {
    for (int n : {1116, 1188, 1277, 1356, 1422, 1491}) combs.emplace_back(n + spread);
    for (int n : {556, 441, 341}) passes.emplace_back(n + spread);
  }
  float Process(float x, float feedback, float damp) {
    float acc = 0;
    for (auto& c : combs) acc += c.Process(x * 0.015f, feedback, damp);
    for (auto& p : passes) acc = p.Process(acc);
    return acc;
  }
};

}  // namespace

void Reverb(Stereo& io, float wet, float room, float damping, bool circular) {
  const size_t n = io.size();
  Room left(0), right(23);
  // Room sizes from 0 to 1 give feedback from 0.7 to 0.98; staying below 1 is what lets the tail
  // die away.
  const float feedback = 0.7f + 0.28f * room;
  Stereo out(n);
  const int passes = circular ? 2 : 1;
  // Both passes read the untouched input. The second overwrites `out` while the lines still ring
  // from the first, which puts the tail at the loop's start.
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      const float in = 0.5f * (io.l[i] + io.r[i]);
      out.l[i] = left.Process(in, feedback, damping);
      out.r[i] = right.Process(in, feedback, damping);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    io.l[i] += wet * out.l[i];
    io.r[i] += wet * out.r[i];
  }
}

void Echo(Stereo& io, double delaySeconds, float feedback, float wet, bool circular) {
  const size_t n = io.size();
  const size_t d = static_cast<size_t>(std::max(1, Frames(delaySeconds)));
  if (n == 0) return;
  // Two delay lines crossing over: a tap goes left, its echo right, and so on.
  std::vector<float> dl(d, 0.0f), dr(d, 0.0f);
  Stereo out(n);
  size_t k = 0;
  const int passes = circular ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      const float in = 0.5f * (io.l[i] + io.r[i]);
      const float yl = dl[k], yr = dr[k];
      // Input enters only the left line. One impulse is heard left after d frames at full level,
      // right after 2d at `feedback`, and left after 3d at `feedback` squared.
      dl[k] = in + yr * feedback;
      dr[k] = yl * feedback;
      k = (k + 1) % d;
      out.l[i] = yl;
      out.r[i] = yr;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    io.l[i] += wet * out.l[i];
    io.r[i] += wet * out.r[i];
  }
}

// ---- buffers ----

void AddAt(Mono& dst, const Mono& src, long offset, float gain, bool wrap) {
  const long n = static_cast<long>(dst.size());
  if (n == 0) return;
  for (size_t i = 0; i < src.size(); ++i) {
    long j = offset + static_cast<long>(i);
    // C++ remainders keep the sign, hence the second modulo: j = -3 in 10 frames gives 7. A source
    // longer than the buffer folds over it repeatedly.
    if (wrap)
      j = ((j % n) + n) % n;
    else if (j < 0 || j >= n)
      continue;
    dst[static_cast<size_t>(j)] += gain * src[i];
  }
}

void AddAt(Stereo& dst, const Mono& src, long offset, float gain, float pan, bool wrap) {
  // Panning only turns down the far side: 0.2 gives left 0.8 and right 1, and the centre plays
  // both at full gain.
  const float l = std::min(1.0f, 1.0f - pan), r = std::min(1.0f, 1.0f + pan);
  AddAt(dst.l, src, offset, gain * l, wrap);
  AddAt(dst.r, src, offset, gain * r, wrap);
}

void Scale(Mono& m, float gain) {
  for (float& x : m) x *= gain;
}

float Peak(const Mono& m) {
  float p = 0;
  for (float x : m) p = std::max(p, std::fabs(x));
  return p;
}
float Peak(const Stereo& s) { return std::max(Peak(s.l), Peak(s.r)); }

void Normalize(Mono& m, float peak) {
  const float p = Peak(m);
  if (p > 0) Scale(m, peak / p);
}

// One gain serves both channels, which keeps the stereo balance; silence is left as it is,
// avoiding a division by zero.
void Normalize(Stereo& s, float peak) {
  const float p = Peak(s);
  if (p <= 0) return;
  Scale(s.l, peak / p);
  Scale(s.r, peak / p);
}

void FadeEdges(Mono& m, double fadeIn, double fadeOut) {
  const size_t n = m.size();
  // The extra frame makes even a zero-length fade silence the edge sample, and keeps the divisor
  // above zero.
  const size_t a = std::min(n, static_cast<size_t>(Frames(fadeIn)) + 1);
  const size_t b = std::min(n, static_cast<size_t>(Frames(fadeOut)) + 1);
  for (size_t i = 0; i < a; ++i) m[i] *= static_cast<float>(i) / static_cast<float>(a);
  for (size_t i = 0; i < b; ++i) m[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(b);
}

void RemoveDc(Mono& m, bool circular) {
  OnePole lp;
  lp.SetLowPass(20.0);
  // For a loop, the first run only settles the smoother on the loop's offset; its output is
  // dropped.
  if (circular)
    for (float x : m) lp.LowPass(x);
  for (float& x : m) x = lp.HighPass(x);
}

void SoftClip(Stereo& s, float drive) {
  // Scales the curve so that an input of 1 comes out as 1; `drive` must not be zero.
  const float norm = 1.0f / std::tanh(drive);
  for (Mono* ch : {&s.l, &s.r})
    for (float& x : *ch) x = std::tanh(drive * x) * norm;
}

}  // namespace synth
