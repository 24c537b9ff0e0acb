// The synthesiser's building blocks: oscillators, envelopes, filters, noise, a reverb and the
// buffer operations that the game's sounds and music are made of. Everything is deterministic
// (our own random generator, no clocks) so a build always writes the same bytes.
//
// Sounds are mono float buffers at kRate; music is stereo. Loops are rendered "circularly":
// anything that runs past the end of a loop buffer wraps to its start, and effects with memory
// (filters, echoes, reverb) run over the loop twice, so the end flows into the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
inline constexpr double kTwoPi = 6.283185307179586;

using Mono = std::vector<float>;
struct Stereo {
  Mono l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
};

int Frames(double seconds);
double MidiToHz(double note);
// The frequency nearest to `hz` that completes a whole number of cycles in `seconds`, so that
// an oscillator at it loops without a seam.
double LoopSafe(double hz, double seconds);

// xorshift64*: the same stream on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next();
  float Uniform();  // [0, 1)
  float Bipolar();  // [-1, 1)

 private:
  uint64_t s_;
};

// Phase-accumulating oscillator; saw and square are band-limited (polyBLEP).
class Osc {
 public:
  explicit Osc(double phase = 0) : phase_(phase) {}
  float Sine(double hz);
  float Triangle(double hz);
  float Saw(double hz);
  float Square(double hz, double width = 0.5);

 private:
  double Advance(double hz);
  double phase_;  // cycles, [0, 1)
  double last_ = 0;
};

// Envelopes, t in seconds.
// Linear attack, then an exponential decay that falls 60 dB over `decay`.
float Perc(double t, double attack, double decay);
// Attack, decay to sustain, held until `length`, then released over `release`.
float Adsr(double t, double attack, double decay, float sustain, double length, double release);
// 0 to 1 to 0 over `length`, shaped like a raised cosine (a smooth swell).
float Swell(double t, double length);

// RBJ biquad; coefficients may be changed every sample (sweeps).
class Biquad {
 public:
  void LowPass(double hz, double q);
  void HighPass(double hz, double q);
  void BandPass(double hz, double q);  // unity gain at the centre
  float Process(float x);

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A one-pole smoother, for tone and DC removal.
class OnePole {
 public:
  void SetLowPass(double hz);
  float LowPass(float x);
  float HighPass(float x) { return x - LowPass(x); }

 private:
  double a_ = 1, y_ = 0;
};

// A small stereo room (parallel damped combs into series all-passes). `circular` runs it over
// the buffer twice, so that a loop's tail rings into its own start.
void Reverb(Stereo& io, float wet, float room, float damping, bool circular);
// Ping-pong echo of `delaySeconds`, left then right.
void Echo(Stereo& io, double delaySeconds, float feedback, float wet, bool circular);

// Adds `src` into `dst` at `offset` frames; with `wrap`, what runs past the end wraps around.
void AddAt(Mono& dst, const Mono& src, long offset, float gain, bool wrap);
void AddAt(Stereo& dst, const Mono& src, long offset, float gain, float pan, bool wrap);
void Scale(Mono& m, float gain);
float Peak(const Mono& m);
float Peak(const Stereo& s);
// Scales so that the largest sample is `peak`.
void Normalize(Mono& m, float peak);
void Normalize(Stereo& s, float peak);
// A one-shot's edges: a fade in and a fade out, ending on exact zeros (no click either end).
void FadeEdges(Mono& m, double fadeIn, double fadeOut);
// Removes any DC offset (a slow high-pass); `circular` for loops.
void RemoveDc(Mono& m, bool circular);
// Gentle saturation that keeps the level below 1.
void SoftClip(Stereo& s, float drive);

}  // namespace synth
