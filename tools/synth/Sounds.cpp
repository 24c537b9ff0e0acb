/*
 * Computes the sound effects sample by sample and lists them, with the music, in the one table
 * that main renders from. A one-shot starts from silence, a sweep or a voice line, has more hits
 * mixed in at offsets in seconds, and ends in OneShot; the two effect loops go through RenderLoop
 * and then LoopMono. The recipes keep their oscillators, filters and noise generators in locals
 * and share nothing that changes, which lets main run several at once on different threads. Noise
 * drawn here comes from fixed seeds, so another seed or another number of draws gives a different
 * clip.
 */
#include "Sounds.h"

#include <cmath>

#include "Instruments.h"
#include "Music.h"
#include "Voice.h"

namespace synth {
namespace {

// Finishing touches for a one-shot: no DC, the level, and silent edges.
Stereo OneShot(Mono m, float peak) {
  // The order matters: taking out an offset moves the peak, so the level is set after it, and the
  // fades come last because removing an offset after them would lift the silent edges off zero.
  RemoveDc(m, false);
  Normalize(m, peak);
  FadeEdges(m, 0.002, 0.012);
  Stereo s;
  // Only the left channel is filled, so the catalogue entry must keep stereo false: WriteWav reads
  // the right channel for each frame of a stereo sound.
  s.l = std::move(m);
  return s;
}

// Levels a loop as OneShot does but leaves its edges alone, since a fade would be heard as a gap
// at each repeat.
Stereo LoopMono(Mono m, float peak) {
  RemoveDc(m, true);
  Normalize(m, peak);
  Stereo s;
  s.l = std::move(m);
  return s;
}

Mono Silence(double seconds) { return Mono(static_cast<size_t>(Frames(seconds)), 0.0f); }
long At(double seconds) { return Frames(seconds); }

// A loop of `seconds`: `voice(i, t)` is rendered over two lengths and the second is kept, so
// that every filter has settled into the state it has at the loop's own end. Anything that
// varies over time must repeat within the loop (LoopSafe frequencies, periodic noise).
template <class F>
Mono RenderLoop(double seconds, F&& voice) {
  const size_t n = static_cast<size_t>(Frames(seconds));
  Mono out(n);
  // Both passes give the voice the same index and time, so only the state it holds between calls
  // differs. It is called once per frame, in order, because its oscillators and filters advance
  // with each call.
  for (size_t i = 0; i < 2 * n; ++i) {
    const float x = voice(i % n, static_cast<double>(i % n) / kRate);
    if (i >= n) out[i - n] = x;
  }
  return out;
}

// One loop's worth of noise, drawn in advance. RenderLoop's two passes then read the same values;
// drawing inside the voice would give the second pass fresh noise, and the filter's state at the
// seam would no longer match.
Mono PeriodicNoise(size_t n, uint64_t seed) {
  Rng rng(seed);
  Mono m(n);
  for (float& x : m) x = rng.Bipolar();
  return m;
}

// A short scuff or crunch of grit under a shoe.
Mono Crunch(double seconds, double hz, double q, uint64_t seed) {
  Mono m = Silence(seconds);
  Rng rng(seed);
  Biquad bp;
  // About a third of the samples carry a random value and the others are zero, but the filter runs
  // through the zeros too, so each grain rings on around hz.
  bp.BandPass(hz, q);
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Sparse crackle rather than smooth hiss: gravel, not wind.
    const float grain = rng.Uniform() < 0.35f ? rng.Bipolar() : 0.0f;
    m[i] = bp.Process(grain) * Perc(t, 0.002, seconds);
  }
  return m;
}

// A pitched sweep (saw through a low-pass that follows it), with flutter.
Mono Sweep(double seconds, double fromHz, double toHz, double flutterHz, float flutter, double cutoffRatio) {
  Mono m = Silence(seconds);
  Osc saw, sub, lfo;
  Biquad lp;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / seconds;
    // Moves by equal ratios in equal times, which the ear takes as an even glide: from 520 to 140
    // Hz the midpoint is about 270 Hz, not 330. Both ends must be above zero.
    double hz = fromHz * std::pow(toHz / fromHz, u);
    hz *= 1.0 + flutter * lfo.Sine(flutterHz);
    // The cutoff keeps a fixed ratio to the pitch, so the timbre stays alike as it moves: with a
    // ratio of 4 it falls from 2080 to 560 Hz as the pitch falls from 520 to 140.
    lp.LowPass(hz * cutoffRatio, 0.8);
    m[i] = lp.Process(0.7f * saw.Saw(hz) + 0.5f * sub.Sine(hz * 0.5));
  }
  return m;
}

// Scales the buffer in place with straight ramps. The two gains multiply, so a buffer shorter than
// attack plus release never reaches full level but has no jump either.
void Envelope(Mono& m, double attack, double release) {
  const double seconds = static_cast<double>(m.size()) / kRate;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    float e = static_cast<float>(std::min(1.0, t / attack));
    if (seconds - t < release) e *= static_cast<float>((seconds - t) / release);
    m[i] *= e;
  }
}

// ---- the interface (ESFXID order) ----

Stereo UiButtonForward() {
  // The second note is seven semitones above the first, while UiButtonBackward drops five, so the
  // direction tells the two buttons apart.
  Mono m = Silence(0.3);
  AddAt(m, Bell(MidiToHz(81), 0.2, 2.0f, 1.1f), 0, 0.7f, false);
  AddAt(m, Bell(MidiToHz(88), 0.24, 2.0f, 0.9f), At(0.055), 0.85f, false);
  return OneShot(m, 0.55f);
}

Stereo UiButtonBackward() {
  Mono m = Silence(0.32);
  AddAt(m, Pluck(MidiToHz(79), 0.22, 0.6f), 0, 0.8f, false);
  AddAt(m, Pluck(MidiToHz(74), 0.26, 0.4f), At(0.07), 0.75f, false);
  return OneShot(m, 0.5f);
}

Stereo UiScrolling() {
  Mono m = Silence(0.06);
  AddAt(m, Bell(MidiToHz(96), 0.04, 3.5f, 0.6f), 0, 1.0f, false);
  AddAt(m, Hat(11, 0.02), 0, 0.4f, false);
  return OneShot(m, 0.35f);
}

Stereo UiSettingsDialog() {
  Mono m = Silence(0.8);
  AddAt(m, Whoosh(0.35, 500, 3000, 1.4, 21), 0, 0.5f, false);
  const int notes[] = {84, 88, 91, 95};
  // The bells enter at 0.1, 0.15, 0.2 and 0.25 s, spreading the chord upwards while the whoosh is
  // under way.
  for (int k = 0; k < 4; ++k) AddAt(m, Bell(MidiToHz(notes[k]), 0.5, 1.0f, 0.8f), At(0.1 + 0.05 * k), 0.35f, false);
  return OneShot(m, 0.5f);
}

Stereo UiSlam() {
  Mono m = Silence(0.45);
  AddAt(m, Thump(0.42, 160, 48, 0.9f, 31), 0, 1.0f, false);
  AddAt(m, Snare(32, 0.2f), 0, 0.25f, false);
  return OneShot(m, 0.7f);
}

Stereo UiTimePickUp() {
  Mono m = Silence(0.8);
  const int notes[] = {84, 88, 91, 96};
  for (int k = 0; k < 4; ++k) AddAt(m, Bell(MidiToHz(notes[k]), 0.45, 3.0f, 0.7f), At(0.045 * k), 0.4f, false);
  AddAt(m, Bell(MidiToHz(103), 0.35, 1.5f, 0.3f), At(0.2), 0.15f, false);
  AddAt(m, Whoosh(0.3, 1500, 7000, 2.0, 41), 0, 0.12f, false);
  return OneShot(m, 0.6f);
}

// A hidden collectible found: a bright major arpeggio climbing two octaves over a shimmer, longer
// and richer than a time pickup's chirp, so the two are never mistaken.
Stereo CollectibleFound() {
  Mono m = Silence(1.4);
  const int notes[] = {76, 80, 83, 88, 92, 95};
  for (int k = 0; k < 6; ++k)
    AddAt(m, Bell(MidiToHz(notes[k]), 0.9 - 0.08 * k, 2.0f, 0.9f), At(0.07 * k), 0.32f, false);
  // The last bell enters at 0.35 s, so the plucks, from 0.42 s, keep its 0.07 s step and then
  // climb faster, 0.05 s apart.
  for (int k = 0; k < 3; ++k) AddAt(m, Pluck(MidiToHz(100 + 4 * k), 0.5, 0.9f), At(0.42 + 0.05 * k), 0.12f, false);
  AddAt(m, Whoosh(0.9, 2500, 9000, 3.0, 71), At(0.05), 0.08f, false);
  return OneShot(m, 0.6f);
}

// ---- time effects: start, loop, end ----

Stereo RewindStart() {
  Mono m = Sweep(0.7, 520, 140, 11, 0.02f, 4.0);
  // Shapes the sweep alone: the whoosh is mixed in afterwards and keeps its own envelope.
  Envelope(m, 0.03, 0.2);
  AddAt(m, Whoosh(0.7, 3000, 400, 1.0, 51), 0, 0.9f, false);
  return OneShot(m, 0.6f);
}

Stereo RewindLoop() {
  const double L = 2.0;
  const size_t n = static_cast<size_t>(Frames(L));
  const Mono noise = PeriodicNoise(n, 52);
  Osc a, b, c, warble, sweep, trem;
  Biquad lp, hiss;
  // These make 360, 363 and 540 whole cycles in the 2 s loop. The first two beat against each
  // other at 1.5 Hz, three times a loop, so the beating closes at the seam as well.
  const double fa = LoopSafe(180, L), fb = LoopSafe(181.5, L), fc = LoopSafe(270, L);
  Mono m = RenderLoop(L, [&](size_t i, double t) {
    // Bends the pitch by up to 1.5 percent either way. Six whole warbles fit the loop and average
    // out to nothing, so the saws still end on the phase they began with.
    const double w = 1.0 + 0.015 * warble.Sine(LoopSafe(3, L));
    // One slow cycle per loop, taking the cutoff between 700 and 2100 Hz.
    lp.LowPass(1400 + 700 * sweep.Sine(LoopSafe(0.5, L)), 0.9);
    float tone = lp.Process(0.4f * a.Saw(fa * w) + 0.4f * b.Saw(fb * w) + 0.25f * c.Saw(fc * w));
    tone *= 0.85f + 0.15f * trem.Sine(LoopSafe(6, L));
    hiss.BandPass(2500, 0.7);
    const float air = hiss.Process(noise[i]) * 0.25f;
    // Ticks played backwards (a swell cut off sharply): the sound of a clock running in reverse.
    const double beat = std::fmod(t, 0.25);
    // Eight ticks a loop. Each grows as a cube from 0.19 s into its quarter second, is at an
    // eighth of its height halfway, and stops dead at 0.247 s, which leaves the seam itself
    // silent.
    const float tick = beat > 0.19 && beat < 0.247 ? static_cast<float>(std::pow((beat - 0.19) / 0.057, 3)) : 0.0f;
    // Computed from t, which restarts with the loop; 1800 Hz makes 3600 whole cycles in 2 s, so
    // the phase meets itself.
    const float tickTone = static_cast<float>(std::sin(kTwoPi * 1800 * t)) * tick * 0.35f;
    return tone + air + tickTone;
  });
  return LoopMono(m, 0.45f);
}

Stereo RewindEnd() {
  // Starts at 140 Hz, the pitch where RewindStart's sweep ends, and climbs back.
  Mono m = Sweep(0.5, 140, 560, 9, 0.015f, 4.0);
  Envelope(m, 0.02, 0.18);
  AddAt(m, Whoosh(0.45, 400, 3500, 1.0, 53), 0, 0.8f, false);
  AddAt(m, Bell(MidiToHz(88), 0.3, 2.0f, 0.6f), At(0.32), 0.25f, false);
  return OneShot(m, 0.6f);
}

Stereo SlowStart() {
  Mono m = Silence(0.9);
  Osc s, tri;
  Biquad lp;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The 0.9 here and in the cutoff repeats the buffer's length. If only the buffer grew, the
    // pitch would run on below 90 Hz.
    const double hz = 400 * std::pow(90.0 / 400.0, t / 0.9);
    lp.LowPass(4000 * std::pow(500.0 / 4000.0, t / 0.9), 0.7);
    m[i] = lp.Process(0.6f * s.Sine(hz) + 0.5f * tri.Triangle(hz * 1.5));
  }
  // Comes before the other layers are added: its release starts at 0.6 s and would otherwise also
  // fade the thump that enters at 0.35 s.
  Envelope(m, 0.02, 0.3);
  AddAt(m, Whoosh(0.8, 2000, 200, 0.9, 61), 0, 0.7f, false);
  AddAt(m, Thump(0.5, 70, 35, 0.0f, 62), At(0.35), 0.6f, false);
  return OneShot(m, 0.6f);
}

Stereo SlowLoop() {
  const double L = 3.0;
  const size_t n = static_cast<size_t>(Frames(L));
  const Mono noise = PeriodicNoise(n, 63);
  Osc root, fifth, octave, breath;
  Biquad lp, air;
  lp.LowPass(700, 0.7);
  air.LowPass(900, 0.5);
  // 82.5 Hz would make 247.5 cycles in 3 s and meet the seam half a cycle out, so the fifth
  // depends on LoopSafe to shift it to a whole count.
  const double f0 = LoopSafe(55, L), f1 = LoopSafe(82.5, L), f2 = LoopSafe(110, L);
  Mono m = RenderLoop(L, [&](size_t i, double t) {
    float drone = 0.7f * root.Sine(f0) + 0.35f * lp.Process(fifth.Saw(f1)) + 0.25f * octave.Triangle(f2);
    // One swell per loop, with the gain moving between 0.6 and 1.
    drone *= 0.8f + 0.2f * breath.Sine(LoopSafe(1.0 / 3.0, L));
    // A slow heartbeat, "lub-dub", once every 1.5 s.
    const double beat = std::fmod(t, 1.5);
    auto pulse = [](double u) {
      // Also silences the second beat until its time comes, since it is called with a negative u
      // for the first 0.22 s.
      if (u <= 0 || u >= 0.14) return 0.0;
      const double window = std::sin(kTwoPi * 0.5 * u / 0.14);  // a soft onset and end: a beat, not a click
      return std::sin(kTwoPi * 48 * u) * window * window;
    };
    // The beats fill 0 to 0.14 s and 0.22 to 0.36 s, the second at 0.7 of the first. Two such
    // pairs fit the 3 s loop exactly.
    const float heart = static_cast<float>(pulse(beat) + 0.7 * pulse(beat - 0.22));
    return drone + 0.2f * air.Process(noise[i]) + 0.8f * heart;
  });
  return LoopMono(m, 0.5f);
}

Stereo SlowEnd() {
  Mono m = Sweep(0.6, 90, 420, 5, 0.01f, 3.0);
  Envelope(m, 0.03, 0.2);
  AddAt(m, Whoosh(0.55, 250, 2500, 0.9, 65), 0, 0.7f, false);
  return OneShot(m, 0.6f);
}

// ---- the character's voice ----

Stereo VoiceJump() {
  // Fields a voice recipe doesn't set keep VoiceLine's defaults; here the pitch curve stays at 1
  // and there is no vibrato or roughness.
  VoiceLine v;
  v.seconds = 0.2;
  v.pitchFrom = 210;
  v.pitchTo = 250;
  v.from = Vowel::Uh();
  v.to = Vowel::U();
  v.aspiration = 0.03;
  v.release = 0.08;
  v.seed = 71;
  return OneShot(Voice(v), 0.7f);
}

Stereo VoiceDoubleJump() {
  VoiceLine v;
  v.seconds = 0.25;
  // Takes off from 250 Hz, where VoiceJump ends, so the second jump sounds like a further effort.
  v.pitchFrom = 250;
  v.pitchTo = 320;
  v.pitchCurve = 0.6;
  v.from = Vowel::A();
  v.to = Vowel::Uh();
  v.aspiration = 0.025;
  v.release = 0.1;
  v.seed = 72;
  return OneShot(Voice(v), 0.7f);
}

Stereo VoiceHurt() {
  VoiceLine v;
  v.seconds = 0.38;
  v.pitchFrom = 245;
  v.pitchTo = 170;
  v.pitchCurve = 0.7;
  v.from = Vowel::Uh();
  v.to = Vowel::O();
  v.aspiration = 0.012;
  v.roughness = 0.012f;
  v.release = 0.16;
  v.seed = 73;
  return OneShot(Voice(v), 0.75f);
}

Stereo VoiceDeath() {
  VoiceLine v;
  v.seconds = 1.1;
  v.pitchFrom = 275;
  v.pitchTo = 115;
  // Holds the high start longer before the fall, and the release then takes up the last 0.45 s of
  // the 1.1.
  v.pitchCurve = 1.6;
  v.from = Vowel::A();
  v.to = Vowel::O();
  v.vibratoCents = 25;
  v.roughness = 0.006f;
  v.attack = 0.03;
  v.release = 0.45;
  v.seed = 74;
  return OneShot(Voice(v), 0.75f);
}

Stereo VoiceLandHard() {
  VoiceLine v;
  v.seconds = 0.3;
  v.pitchFrom = 185;
  v.pitchTo = 140;
  v.from = Vowel::O();
  v.to = Vowel::U();
  v.aspiration = 0.02;
  v.release = 0.12;
  v.seed = 75;
  return OneShot(Voice(v), 0.7f);
}

Stereo VoiceClimb() {
  VoiceLine v;
  v.seconds = 0.42;
  v.pitchFrom = 190;
  v.pitchTo = 215;
  v.pitchCurve = 2.0;
  v.from = Vowel::M();
  v.to = Vowel::Uh();
  v.roughness = 0.005f;
  v.attack = 0.05;
  v.release = 0.12;
  v.seed = 76;
  return OneShot(Voice(v), 0.65f);
}

Stereo VoiceRoll() {
  VoiceLine v;
  v.seconds = 0.22;
  v.pitchFrom = 205;
  v.pitchTo = 180;
  v.from = Vowel::M();
  // The same closed vowel at both ends keeps the mouth shut throughout: a grunt, with more breath
  // than the default.
  v.to = Vowel::M();
  v.aspiration = 0.05;
  v.breath = 0.2f;
  v.release = 0.08;
  v.seed = 77;
  return OneShot(Voice(v), 0.6f);
}

// ---- the character's movement ----

Stereo Footstep(int variant) {
  // The variant indexes hz, so it must be 0 to 3. It also lowers the thump, delays the grit by 4
  // ms a step and changes both seeds, so that repeated steps don't sound identical.
  Mono m = Silence(0.16);
  const double hz[] = {1500, 1250, 1750, 1400};
  AddAt(m, Thump(0.1, 130 - 8 * variant, 60, 0.6f, 80 + variant), 0, 0.8f, false);
  AddAt(m, Crunch(0.09, hz[variant], 0.9, 90 + variant), At(0.004 * variant), 0.9f, false);
  return OneShot(m, 0.45f);
}
// Sound::render is a plain function pointer without arguments, so each variant needs a function of
// its own.
Stereo Footstep1() { return Footstep(0); }
Stereo Footstep2() { return Footstep(1); }
Stereo Footstep3() { return Footstep(2); }
Stereo Footstep4() { return Footstep(3); }

Stereo Jump() {
  Mono m = Silence(0.32);
  AddAt(m, Whoosh(0.28, 500, 2200, 1.2, 101), 0, 1.0f, false);
  AddAt(m, Crunch(0.06, 1300, 0.9, 102), 0, 0.6f, false);
  return OneShot(m, 0.5f);
}

Stereo DoubleJump() {
  Mono m = Silence(0.4);
  AddAt(m, Whoosh(0.3, 900, 3500, 1.5, 103), 0, 1.0f, false);
  AddAt(m, Bell(MidiToHz(100), 0.3, 1.5f, 0.5f), At(0.05), 0.2f, false);
  return OneShot(m, 0.5f);
}

Stereo Land() {
  Mono m = Silence(0.25);
  AddAt(m, Thump(0.22, 110, 45, 0.9f, 104), 0, 1.0f, false);
  AddAt(m, Crunch(0.12, 1200, 0.8, 105), 0, 0.7f, false);
  return OneShot(m, 0.55f);
}

Stereo LandHard() {
  Mono m = Silence(0.5);
  AddAt(m, Thump(0.45, 95, 35, 1.5f, 106), 0, 1.0f, false);
  AddAt(m, Crunch(0.3, 1500, 0.7, 107), 0, 1.0f, false);
  AddAt(m, Crunch(0.2, 800, 0.7, 108), At(0.03), 0.8f, false);
  return OneShot(m, 0.7f);
}

Stereo Roll() {
  Mono m = Silence(0.55);
  AddAt(m, Whoosh(0.25, 700, 1400, 1.1, 109), 0, 0.8f, false);
  AddAt(m, Whoosh(0.28, 1400, 650, 1.1, 110), At(0.22), 0.8f, false);
  AddAt(m, Thump(0.12, 120, 60, 0.5f, 111), At(0.05), 0.5f, false);
  return OneShot(m, 0.5f);
}

Stereo LedgeGrab() {
  Mono m = Silence(0.14);
  Rng rng(112);
  Biquad bp;
  bp.BandPass(2500, 0.8);
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Noise on every sample, unlike Crunch's sparse grains, gives a dense slap of the hand.
    m[i] = bp.Process(rng.Bipolar()) * Perc(t, 0.0005, 0.05);
  }
  AddAt(m, Thump(0.1, 320, 180, 0.2f, 113), 0, 0.5f, false);
  return OneShot(m, 0.55f);
}

Stereo ClimbUp() {
  Mono m = Silence(0.55);
  AddAt(m, Crunch(0.1, 1100, 0.8, 114), 0, 1.0f, false);
  AddAt(m, Crunch(0.1, 1400, 0.8, 115), At(0.16), 0.8f, false);
  // Shares its offset with the crunch below, so the two are heard as one foot coming down.
  AddAt(m, Thump(0.12, 140, 60, 0.5f, 116), At(0.34), 0.9f, false);
  AddAt(m, Crunch(0.12, 1250, 0.8, 117), At(0.34), 0.8f, false);
  return OneShot(m, 0.5f);
}

Stereo Slide() {
  Mono m = Silence(0.8);
  Rng rng(118);
  Biquad bp, rumble;
  OnePole rough;
  // Smooths noise into a slow random wander, used below to vary the loudness of the scrape.
  rough.SetLowPass(25);
  bp.BandPass(1100, 0.9);
  rumble.LowPass(200, 0.7);
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float n = rng.Bipolar();
    // The gain has a floor of 0.6, so the scrape roughens without dropping out. This is a second
    // draw for the same sample; n itself feeds both filters.
    const float grain = 0.6f + 4.0f * std::fabs(rough.LowPass(rng.Bipolar()));
    m[i] = (bp.Process(n) * grain + 0.8f * rumble.Process(n)) * Swell(t, 0.8);
  }
  return OneShot(m, 0.5f);
}

Stereo LadderStep() {
  Mono m = Silence(0.4);
  // The partials aren't whole multiples of the lowest, which makes the ring metallic rather than a
  // clear note. The count passed to Ring must match the array.
  const double partials[] = {620, 1710, 2380, 3470};
  AddAt(m, Ring(partials, 4, 0.38, 0.3, 119), 0, 0.6f, false);
  AddAt(m, Thump(0.08, 260, 160, 0.4f, 120), 0, 0.6f, false);
  return OneShot(m, 0.45f);
}

// ---- hazards ----

Stereo SpikesAttack() {
  Mono m = Silence(0.6);
  AddAt(m, Whoosh(0.18, 1500, 6000, 1.2, 131), 0, 0.8f, false);
  const double partials[] = {2900, 4100, 5300, 6700};
  AddAt(m, Ring(partials, 4, 0.5, 0.45, 132), At(0.08), 0.5f, false);
  return OneShot(m, 0.6f);
}

Stereo SwingSwish() {
  Mono m = Silence(0.5);
  AddAt(m, Whoosh(0.25, 300, 1800, 1.3, 133), 0, 1.0f, false);
  AddAt(m, Whoosh(0.25, 1800, 350, 1.3, 134), At(0.2), 1.0f, false);
  return OneShot(m, 0.5f);
}

Stereo CrusherSlam() {
  Mono m = Silence(0.8);
  AddAt(m, Thump(0.75, 85, 30, 2.0f, 135), 0, 1.0f, false);
  const double partials[] = {180, 410, 730};
  AddAt(m, Ring(partials, 3, 0.6, 0.5, 136), 0, 0.35f, false);
  return OneShot(m, 0.75f);
}

Stereo ProjectileFire() {
  Mono m = Silence(0.2);
  Osc o;
  for (size_t i = 0; i < m.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch drops from 1220 Hz towards 220: about 588 Hz after 0.04 s and 227 Hz at the end.
    m[i] = o.Sine(220 + 1000 * std::exp(-t * 25)) * Perc(t, 0.002, 0.18);
  }
  AddAt(m, Crunch(0.05, 900, 0.6, 137), 0, 0.5f, false);
  return OneShot(m, 0.5f);
}

Stereo PlatformBreak() {
  Mono m = Silence(0.8);
  Rng rng(138);
  AddAt(m, Thump(0.6, 90, 40, 1.2f, 139), 0, 0.6f, false);
  // Scatters 18 fragments with seeds of their own. The latest starts before 0.6 s and lasts at
  // most 0.06 s, so all of them end inside the 0.8 s buffer.
  for (int g = 0; g < 18; ++g) {
    const double at = 0.6 * rng.Uniform();
    AddAt(m, Crunch(0.02 + 0.04 * rng.Uniform(), 800 + 2200 * rng.Uniform(), 1.0, 140 + g), At(at), 0.5f, false);
  }
  return OneShot(m, 0.6f);
}

}  // namespace

// The list is built on the first call and then stays unchanged, as main keeps pointers to its
// entries while its threads work. Names must be unique, because each becomes a file name.
const std::vector<Sound>& Catalogue() {
  static const std::vector<Sound> sounds = {
      {"ui_button_forward", false, false, UiButtonForward},
      {"ui_button_backward", false, false, UiButtonBackward},
      {"ui_scrolling", false, false, UiScrolling},
      {"ui_settings_dialog", false, false, UiSettingsDialog},
      {"ui_slam", false, false, UiSlam},
      {"ui_time_pick_up", false, false, UiTimePickUp},
      {"collectible_found", false, false, CollectibleFound},
      {"rewind_start", false, false, RewindStart},
      {"rewind_loop", true, false, RewindLoop},
      {"rewind_end", false, false, RewindEnd},
      {"slow_start", false, false, SlowStart},
      {"slow_loop", true, false, SlowLoop},
      {"slow_end", false, false, SlowEnd},
      {"voice_jump", false, false, VoiceJump},
      {"voice_double_jump", false, false, VoiceDoubleJump},
      {"voice_hurt", false, false, VoiceHurt},
      {"voice_death", false, false, VoiceDeath},
      {"voice_land_hard", false, false, VoiceLandHard},
      {"voice_climb", false, false, VoiceClimb},
      {"voice_roll", false, false, VoiceRoll},
      {"footstep_1", false, false, Footstep1},
      {"footstep_2", false, false, Footstep2},
      {"footstep_3", false, false, Footstep3},
      {"footstep_4", false, false, Footstep4},
      {"jump", false, false, Jump},
      {"double_jump", false, false, DoubleJump},
      {"land", false, false, Land},
      {"land_hard", false, false, LandHard},
      {"roll", false, false, Roll},
      {"ledge_grab", false, false, LedgeGrab},
      {"climb_up", false, false, ClimbUp},
      {"slide", false, false, Slide},
      {"ladder_step", false, false, LadderStep},
      {"spikes_attack", false, false, SpikesAttack},
      {"swing_swish", false, false, SwingSwish},
      {"crusher_slam", false, false, CrusherSlam},
      {"projectile_fire", false, false, ProjectileFire},
      {"platform_break", false, false, PlatformBreak},
      {"menu_music", true, false, MenuMusic, kMusicRate},
  };
  static const std::vector<Sound> all = [] {
    std::vector<Sound> list = sounds;
    // Themes follow the fixed entries, and so come last in the manifest. Their rate also matters
    // to main, which marks a clip as music by comparing it with kMusicRate.
    for (const ThemeEntry& theme : Themes()) list.push_back({theme.name, true, false, theme.render, kMusicRate});
    return list;
  }();
  return all;
}

}  // namespace synth
