#include "Music.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "Instruments.h"

namespace synth {
namespace {

// A loop of whole 4/4 bars with three busses: dry (drums, bass), room (sent to the reverb) and
// echo (arpeggios, bells).
class Song {
 public:
  // An even number of frames, so that the loop halves to a whole number at the music's rate.
  Song(double bpm, int bars)
      : beat_(60.0 / bpm),
        n_(static_cast<size_t>(Frames(bars * 4 * 60.0 / bpm)) & ~size_t{1}),
        dry(n_),
        room(n_),
        echo(n_) {}

  double Seconds(double beats) const { return beats * beat_; }
  // Counts from the start of the loop rather than adding up beat lengths, so rounding errors don't
  // build up over the bars.
  long FrameAt(int bar, double beat) const { return Frames((bar * 4 + beat) * beat_); }

  void Play(Stereo& bus, const Mono& note, int bar, double beat, float gain, float pan) {
    AddAt(bus, note, FrameAt(bar, beat), gain, pan, true);
  }

  Stereo Mix(float roomWet, double echoBeats, float echoFeedback, float echoWet) {
    // The echo bus goes first and is then added to the room, so the echoes get reverb too. The
    // busses are changed in place: call Mix once, after the last Play, or the effects pile up.
    Echo(echo, Seconds(echoBeats), echoFeedback, echoWet, true);
    for (size_t i = 0; i < n_; ++i) {
      room.l[i] += echo.l[i];
      room.r[i] += echo.r[i];
    }
    Reverb(room, roomWet, 0.6f, 0.4f, true);
    Stereo out(n_);
    for (size_t i = 0; i < n_; ++i) {
      out.l[i] = dry.l[i] + room.l[i];
      out.r[i] = dry.r[i] + room.r[i];
    }
    // The offset goes before the clipper, which would otherwise bend the two halves of the wave
    // unequally. Normalising comes last because clipping changes the peak.
    RemoveDc(out.l, true);
    RemoveDc(out.r, true);
    SoftClip(out, 1.1f);
    Normalize(out, 0.7f);
    return out;
  }

 private:
  double beat_;
  size_t n_;

 public:
  Stereo dry, room, echo;
};

struct Chord {
  int root;
  std::vector<int> tones;
};

}  // namespace

Stereo MenuMusic() {
  Song song(84, 8);
  const std::vector<Chord> bars = {
      {36, {52, 55, 59, 64}}, {45, {52, 55, 60, 64}}, {41, {53, 57, 60, 64}}, {43, {52, 55, 59, 62}},
      {36, {52, 55, 59, 64}}, {45, {52, 55, 60, 64}}, {41, {53, 57, 60, 64}}, {43, {53, 55, 59, 62}},
  };
  const double bar = song.Seconds(4);
  uint64_t seed = 500;
  for (int b = 0; b < 8; ++b) {
    const Chord& c = bars[b];
    // Electric piano: a chord on the one and a pushed one on the "and" of three, gently strummed.
    for (double at : {0.0, 2.5}) {
      const double held = song.Seconds(at == 0 ? 1.4 : 1.2);
      for (size_t k = 0; k < c.tones.size(); ++k)
        song.Play(song.room, EPiano(MidiToHz(c.tones[k]), held, 0.5), b, at + 0.04 * static_cast<double>(k),
                  at == 0 ? 0.16f : 0.12f, -0.3f + 0.2f * static_cast<float>(k));
    }
    for (size_t k = 0; k < 2; ++k)
      song.Play(song.room, Pad(MidiToHz(c.tones[k] + 12), bar - 0.1, 0.8, 1.0, 900, seed++), b, 0, 0.1f,
                k ? 0.5f : -0.5f);
    song.Play(song.dry, SubBass(MidiToHz(c.root), song.Seconds(1.8)), b, 0, 0.5f, 0);
    song.Play(song.dry, SubBass(MidiToHz(c.root + 7), song.Seconds(1.6)), b, 2, 0.4f, 0);
    // Brushes and a shaker.
    song.Play(song.dry, Kick(0.2f), b, 0, 0.35f, 0);
    song.Play(song.dry, Kick(0.1f), b, 2.5, 0.25f, 0);
    song.Play(song.room, Snare(600 + static_cast<uint64_t>(b), 0.0f), b, 1, 0.12f, -0.1f);
    song.Play(song.room, Snare(700 + static_cast<uint64_t>(b), 0.0f), b, 3, 0.12f, -0.1f);
    for (int e = 0; e < 8; ++e)
      song.Play(song.dry, Shaker(800 + static_cast<uint64_t>(b * 8 + e)), b, e * 0.5, e % 2 ? 0.09f : 0.05f, 0.3f);
  }
  struct N {
    int bar;
    double beat;
    int note;
  };
  const N melody[] = {{0, 0, 76}, {0, 1.5, 79}, {1, 0, 81}, {1, 2, 79}, {2, 0, 81}, {2, 1.5, 76}, {2, 3, 72},
                      {3, 0, 74}, {3, 2, 71},   {4, 0, 79}, {4, 1, 76}, {4, 2, 74}, {5, 0, 72},   {5, 2, 76},
                      {6, 0, 69}, {6, 1.5, 72}, {6, 3, 76}, {7, 0, 74}, {7, 2, 79}};
  for (const N& m : melody)
    song.Play(song.echo, Bell(MidiToHz(m.note + 12), 1.2, 3.5f, 0.4f), m.bar, m.beat, 0.1f, 0.2f);
  return ToMusicRate(song.Mix(0.45f, 1.5, 0.3f, 0.4f));
}

// ---- the themes of the tutorial and the levels ----

namespace {

enum class Lead { Bell, Pluck, EPiano };
// The drums and the bass under a theme.
enum class Groove {
  Brushes,  // soft kick, brushed snare, shaker; a round sub bass
  Pop,      // kick and snare, eighth hats, a pushing bass figure
  Drive,    // four on the floor, sixteenth hats, eighth bass
  Foundry,  // slow heavy kicks, metal clangs and thumps, a sub bass under stabs
  Clock,    // tick and tock on every beat, a chime every four bars
  Storm,    // tom-like kicks, gusts of wind, sixteenth hats
};

struct Theme {
  double bpm;
  int tonic;               // MIDI note of the key; the tune sits an octave or two above it
  std::vector<int> scale;  // the mode: seven steps, semitones above the tonic
  std::vector<int> a, b;   // the first and the second tune's chords: a scale degree (0-based) per bar, 8 bars
  Lead lead;
  Groove groove;
  int arp;          // notes of the arpeggio per beat: 0 (none), 2 or 4
  float padCutoff;  // Hz
  float room;       // how much of it rings in the room
  double echoBeats;
  bool wind;  // gusts between the parts
  uint64_t seed;
};

// The parts: bars [from, to), and how much plays in them.
struct Part {
  int from, to;
  bool secondTune;  // the b chords
  int drums;        // 0 light, 1 full, 2 fuller
  bool tune, arp;
};
// A theme of 96 beats a minute or more has all five parts (32 bars, at least 60 s); a slower one
// goes from the second tune straight to the bridge (24 bars, at least 60 s below 96).
const std::vector<Part>& PartsOf(double bpm) {
  static const std::vector<Part> full = {
      {0, 4, false, 0, false, false},  // intro
      {4, 12, false, 1, true, false},  // the first tune
      {12, 20, true, 1, true, true},   // the second
      {20, 28, false, 2, true, true},  // the first again, with a counter-line
      {28, 32, true, 0, false, true},  // the bridge back into the intro
  };
  static const std::vector<Part> slow = {{0, 4, false, 0, false, false},
                                         {4, 12, false, 1, true, false},
                                         {12, 20, true, 2, true, true},
                                         {20, 24, true, 0, false, true}};
  return bpm >= 96 ? full : slow;
}

// The chord on a scale degree: its root, third and fifth, as semitones above the tonic.
std::vector<int> Triad(const Theme& t, int degree) {
  std::vector<int> notes;
  for (int k = 0; k < 3; ++k) {
    const int d = degree + 2 * k;
    notes.push_back(t.scale[static_cast<size_t>(d % 7)] + 12 * (d / 7));
  }
  return notes;
}
int DegreeToSemis(const Theme& t, int degree) {
  const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  return t.scale[static_cast<size_t>(degree - 7 * octave)] + 12 * octave;
}

int ChordOfBar(const Theme& t, int bar) {
  for (const Part& p : PartsOf(t.bpm))
    if (bar >= p.from && bar < p.to) {
      const std::vector<int>& chords = p.secondTune ? t.b : t.a;
      // The bridge plays the second half of the second tune's chords.
      const int offset = p.to - p.from == 4 && p.from > 0 ? 4 : 0;
      return chords[static_cast<size_t>((bar - p.from + offset) % 8)];
    }
  return 0;
}

Mono LeadNote(Lead lead, double hz, double seconds) {
  switch (lead) {
    case Lead::Bell: return Bell(hz, seconds + 0.6, 2.0f, 0.6f);
    case Lead::Pluck: return Pluck(hz, seconds + 0.3, 0.75f);
    case Lead::EPiano: return EPiano(hz, seconds, 0.5);
  }
  return Mono();
}

// One rhythm of a two-bar phrase: onsets and lengths in beats.
struct Rhythm {
  std::vector<std::pair<double, double>> notes;
};
const Rhythm kRhythms[] = {
    {{{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {4, 1}, {5, 1}, {6, 2}}},
    {{{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 1.5}, {4, 1.5}, {5.5, 0.5}, {6, 2}}},
    {{{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}, {4, 0.5}, {4.5, 0.5}, {5, 1}, {6, 2}}},
    {{{0, 0.75}, {0.75, 0.75}, {1.5, 0.5}, {2, 2}, {4, 1}, {5, 0.5}, {5.5, 0.5}, {6, 2}}},
};

// A tune over a part: a two-bar motif (a rhythm and a contour of steps) played four times, each
// time fitted to the chords under it, the last ending on the key's home note.
void PlayTune(Song& song, const Theme& t, const Part& part, Rng& rng, int octave, float gain) {
  const Rhythm& rhythm = kRhythms[rng.Next() % std::size(kRhythms)];
  std::vector<int> steps;
  for (size_t i = 0; i < rhythm.notes.size(); ++i) steps.push_back(static_cast<int>(rng.Next() % 5) - 2);
  for (int phrase = part.from; phrase + 1 < part.to; phrase += 2) {
    const bool last = phrase + 2 >= part.to;
    int degree = 7 + static_cast<int>(rng.Next() % 3);
    for (size_t i = 0; i < rhythm.notes.size(); ++i) {
      const auto [at, length] = rhythm.notes[i];
      const int bar = phrase + static_cast<int>(at / 4);
      const double beat = std::fmod(at, 4.0);
      degree = std::clamp(degree + steps[i], 4, 13);
      // On the strong beats the tune lands on a note of the chord.
      if (beat == 0 || beat == 2) {
        const int root = ChordOfBar(t, bar);
        int best = degree, bestGap = 99;
        for (int k = 0; k < 3; ++k)
          for (int o = 0; o <= 14; o += 7) {
            const int candidate = root + 2 * k + o;
            if (std::abs(candidate - degree) < bestGap) {
              bestGap = std::abs(candidate - degree);
              best = candidate;
            }
          }
        degree = best;
      }
      if (last && i + 1 == rhythm.notes.size()) degree = 7;
      const double hz = MidiToHz(t.tonic + 12 * octave + DegreeToSemis(t, degree));
      song.Play(song.echo, LeadNote(t.lead, hz, song.Seconds(length) * 0.9), bar, beat, gain,
                (static_cast<float>(i % 3) - 1.0f) * 0.2f);
    }
  }
}

void PlayDrums(Song& song, const Theme& t, int b, int level, uint64_t& seed) {
  const float g = level == 0 ? 0.6f : 1.0f;
  switch (t.groove) {
    case Groove::Brushes:
      song.Play(song.dry, Kick(0.2f), b, 0, 0.4f * g, 0);
      if (level > 0) song.Play(song.dry, Kick(0.1f), b, 2.5, 0.28f, 0);
      if (level > 0)
        for (double at : {1.0, 3.0}) song.Play(song.room, Snare(seed++, 0.0f), b, at, 0.13f, -0.1f);
      for (int e = 0; e < 8; ++e) song.Play(song.dry, Shaker(seed++), b, e * 0.5, e % 2 ? 0.09f * g : 0.05f * g, 0.3f);
      break;
    case Groove::Pop:
      song.Play(song.dry, Kick(0.7f), b, 0, 0.75f * g, 0);
      if (level > 0) song.Play(song.dry, Kick(0.5f), b, 2, 0.6f, 0);
      if (level > 0 && b % 2 == 1) song.Play(song.dry, Kick(0.4f), b, 2.5, 0.45f, 0);
      if (level > 0)
        for (double at : {1.0, 3.0}) song.Play(song.room, Snare(seed++, 0.5f), b, at, 0.32f, 0.05f);
      for (int e = 0; e < 8; ++e)
        song.Play(song.dry, Hat(seed++, e % 2 ? 0.07 : 0.04), b, e * 0.5, e % 2 ? 0.15f * g : 0.09f * g, 0.25f);
      break;
    case Groove::Drive:
      for (int k = 0; k < 4; ++k) song.Play(song.dry, Kick(0.8f), b, k, (k % 2 ? 0.6f : 0.75f) * g, 0);
      if (level > 0)
        for (double at : {1.0, 3.0}) song.Play(song.room, Snare(seed++, 0.6f), b, at, 0.33f, 0.05f);
      for (int s = 0; s < (level > 1 ? 16 : 8); ++s) {
        const double at = s * (level > 1 ? 0.25 : 0.5);
        const bool off = std::fmod(at, 1.0) == 0.5;
        song.Play(song.dry, Hat(seed++, off ? 0.12 : 0.04), b, at, off ? 0.14f * g : 0.07f * g, 0.25f);
      }
      break;
    case Groove::Foundry: {
      song.Play(song.dry, Kick(0.9f), b, 0, 0.85f * g, 0);
      song.Play(song.dry, Kick(0.7f), b, 2.5, 0.6f * g, 0);
      if (level > 0) song.Play(song.room, Thump(0.5, 140, 50, 0.5f, seed++), b, 1, 0.35f, -0.2f);
      if (level > 0) {
        static const double metal[] = {1.0, 2.76, 5.4, 8.93};
        song.Play(song.room, Ring(metal, 4, 0.9, 0.5, seed++), b, 3, 0.12f, 0.3f);
      }
      for (int e = 0; e < 8; ++e)
        song.Play(song.dry, Hat(seed++, 0.025), b, e * 0.5, e % 2 ? 0.1f * g : 0.06f * g, -0.25f);
      break;
    }
    case Groove::Clock:
      for (int k = 0; k < 4; ++k)
        song.Play(song.dry, Hat(k % 2 ? 911 : 907, 0.03), b, k, k % 2 ? 0.2f : 0.26f, k % 2 ? 0.3f : -0.3f);
      if (level > 0) {
        song.Play(song.dry, Kick(0.6f), b, 0, 0.7f, 0);
        song.Play(song.dry, Kick(0.4f), b, 2, 0.5f, 0);
        song.Play(song.room, Snare(seed++, 0.4f), b, 3, 0.25f, 0.05f);
        for (int e = 0; e < 4; ++e) song.Play(song.dry, Hat(seed++, 0.05), b, e + 0.5, 0.08f, 0.1f);
      }
      if (b % 4 == 0) {
        static const double chime[] = {1.0, 2.0, 2.92, 4.16};
        song.Play(song.room, Ring(chime, 4, 2.5, 2.0, seed++), b, 0, 0.14f, 0);
      }
      break;
    case Groove::Storm:
      for (double at : {0.0, 1.5, 2.0, 3.5}) song.Play(song.dry, Kick(0.5f), b, at, (at == 0 ? 0.8f : 0.5f) * g, 0);
      if (level > 0)
        for (double at : {1.0, 3.0}) song.Play(song.room, Snare(seed++, 0.7f), b, at, 0.35f, -0.05f);
      for (int s = 0; s < (level > 0 ? 16 : 8); ++s) {
        const double at = s * (level > 0 ? 0.25 : 0.5);
        song.Play(song.dry, Hat(seed++, 0.03), b, at, s % 4 == 2 ? 0.1f * g : 0.06f * g, 0.2f);
      }
      break;
  }
}

void PlayBass(Song& song, const Theme& t, int b, int level, int root) {
  const double bass = MidiToHz(t.tonic - 24 + root);
  const double fifth = MidiToHz(t.tonic - 24 + root + 7);
  switch (t.groove) {
    case Groove::Brushes:
    case Groove::Clock:
      song.Play(song.dry, SubBass(bass, song.Seconds(1.8)), b, 0, 0.5f, 0);
      if (level > 0) song.Play(song.dry, SubBass(fifth, song.Seconds(1.6)), b, 2, 0.4f, 0);
      break;
    case Groove::Pop:
      if (level == 0) {
        song.Play(song.dry, Bass(bass, song.Seconds(3.5), 500), b, 0, 0.4f, 0);
        break;
      }
      for (double h : {0.0, 0.5, 1.5, 2.0, 3.0, 3.5})
        song.Play(song.dry, Bass(h == 3.5 ? bass * 2 : bass, song.Seconds(0.4), h == 0 ? 900 : 600), b, h,
                  h == 0.5 ? 0.3f : 0.45f, 0);
      break;
    case Groove::Drive:
    case Groove::Storm:
      for (int e = 0; e < 8; ++e) {
        if (level == 0 && e % 4 != 0) continue;
        song.Play(song.dry, Bass(e % 4 == 3 ? bass * 2 : bass, song.Seconds(0.4), e == 0 ? 1000 : 700), b, e * 0.5,
                  e % 2 ? 0.32f : 0.42f, 0);
      }
      break;
    case Groove::Foundry:
      song.Play(song.dry, SubBass(bass, song.Seconds(3.6)), b, 0, 0.55f, 0);
      if (level > 0)
        for (double h : {0.0, 0.75, 2.5}) song.Play(song.dry, Bass(bass, song.Seconds(0.3), 450), b, h, 0.3f, 0);
      break;
  }
}

Stereo Compose(const Theme& t) {
  const std::vector<Part>& parts = PartsOf(t.bpm);
  Song song(t.bpm, parts.back().to);
  Rng rng(t.seed);
  uint64_t seed = t.seed * 1000;
  const double bar = song.Seconds(4);
  for (const Part& part : parts) {
    for (int b = part.from; b < part.to; ++b) {
      const int degree = ChordOfBar(t, b);
      const std::vector<int> chord = Triad(t, degree);
      // Pad: the chord over the whole bar, spread across the field.
      for (size_t k = 0; k < chord.size(); ++k)
        song.Play(song.room, Pad(MidiToHz(t.tonic + chord[k]), bar - 0.1, 0.4, 0.8, t.padCutoff, seed++), b, 0,
                  part.drums == 0 ? 0.2f : 0.16f, -0.4f + 0.4f * static_cast<float>(k));
      PlayBass(song, t, b, part.drums, chord[0]);
      PlayDrums(song, t, b, part.drums, seed);
      if (part.arp && t.arp > 0) {
        const int steps = 4 * t.arp;
        const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 1};
        for (int s = 0; s < steps; ++s) {
          const int idx = pattern[s % 8];
          const int note = idx == 3 ? chord[0] + 24 : chord[static_cast<size_t>(idx)] + 12;
          song.Play(song.echo, Pluck(MidiToHz(t.tonic + note), 0.25, 0.6f), b, s * (1.0 / t.arp),
                    (s % 4 == 0 ? 0.11f : 0.08f) * (part.drums == 0 ? 0.8f : 1.0f), s % 2 ? 0.35f : -0.35f);
        }
      }
    }
    if (part.tune) PlayTune(song, t, part, rng, 0, 0.2f);
    // The first tune again gets a line above it.
    if (part.tune && part.drums == 2) PlayTune(song, t, part, rng, 1, 0.09f);
    if (t.wind) song.Play(song.room, Whoosh(song.Seconds(8), 300, 1800, 1.5, seed++), part.from, 0, 0.1f, -0.2f);
  }
  return ToMusicRate(song.Mix(t.room, t.echoBeats, 0.35f, 0.4f));
}

// The church modes and minors the themes are in.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMixolydian = {0, 2, 4, 5, 7, 9, 10};
const std::vector<int> kLydian = {0, 2, 4, 6, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kPhrygian = {0, 1, 3, 5, 7, 8, 10};
const std::vector<int> kHarmonicMinor = {0, 2, 3, 5, 7, 8, 11};

// The tutorial's theme and each level's, by the name the level kit's music gives.
struct NamedTheme {
  const char* name;
  Theme theme;
};
// clang-format off
const NamedTheme kThemes[] = {
    // The tutorial: a gentle C major on an electric piano.
    {"music_tutorial", {.bpm = 92, .tonic = 60, .scale = kMajor, .a = {0, 5, 3, 4, 0, 5, 1, 4}, .b = {3, 4, 2, 5, 3, 0, 1, 4},
      .lead = Lead::EPiano, .groove = Groove::Brushes, .arp = 2, .padCutoff = 1200, .room = 0.4f, .echoBeats = 1.5, .wind = false, .seed = 11}},
    // Morning Harbour: a bright, bouncing G on a sunny quay.
    {"music_harbour", {.bpm = 120, .tonic = 67, .scale = kMixolydian, .a = {0, 6, 3, 0, 0, 6, 3, 4}, .b = {3, 0, 6, 4, 3, 0, 1, 4},
      .lead = Lead::Pluck, .groove = Groove::Pop, .arp = 2, .padCutoff = 1600, .room = 0.3f, .echoBeats = 0.75, .wind = false, .seed = 21}},
    // Tide Mill: D minor in grey weather, gusts between the parts.
    {"music_tide_mill", {.bpm = 94, .tonic = 62, .scale = kMinor, .a = {0, 5, 2, 6, 0, 5, 3, 4}, .b = {3, 0, 5, 6, 3, 2, 5, 4},
      .lead = Lead::Bell, .groove = Groove::Brushes, .arp = 0, .padCutoff = 900, .room = 0.5f, .echoBeats = 1.5, .wind = true, .seed = 31}},
    // Ember Cliffs: a driving E phrygian at dusk.
    {"music_ember_cliffs", {.bpm = 120, .tonic = 64, .scale = kPhrygian, .a = {0, 1, 0, 6, 0, 1, 5, 6}, .b = {5, 6, 0, 1, 3, 2, 1, 0},
      .lead = Lead::Pluck, .groove = Groove::Drive, .arp = 4, .padCutoff = 1400, .room = 0.3f, .echoBeats = 0.75, .wind = false, .seed = 41}},
    // Sky Gardens: airy F lydian at noon, long echoes.
    {"music_sky_gardens", {.bpm = 116, .tonic = 65, .scale = kLydian, .a = {0, 1, 0, 4, 0, 1, 2, 4}, .b = {5, 1, 3, 4, 5, 2, 1, 4},
      .lead = Lead::Bell, .groove = Groove::Pop, .arp = 4, .padCutoff = 2000, .room = 0.35f, .echoBeats = 1.5, .wind = false, .seed = 51}},
    // Granite Quarry: a cold A dorian, metal in the stone.
    {"music_quarry", {.bpm = 94, .tonic = 57, .scale = kDorian, .a = {0, 3, 0, 6, 0, 3, 4, 6}, .b = {2, 3, 6, 0, 2, 5, 3, 4},
      .lead = Lead::EPiano, .groove = Groove::Foundry, .arp = 2, .padCutoff = 1000, .room = 0.4f, .echoBeats = 1.0, .wind = false, .seed = 61}},
    // Storm Citadel: C minor in the wind, quick and wide.
    {"music_citadel", {.bpm = 124, .tonic = 60, .scale = kMinor, .a = {0, 5, 6, 0, 0, 5, 3, 4}, .b = {5, 6, 0, 4, 5, 3, 6, 4},
      .lead = Lead::Bell, .groove = Groove::Storm, .arp = 4, .padCutoff = 1300, .room = 0.45f, .echoBeats = 0.75, .wind = true, .seed = 71}},
    // The Deep Foundry: a slow, heavy B flat minor of hammers.
    {"music_foundry", {.bpm = 90, .tonic = 58, .scale = kMinor, .a = {0, 0, 5, 6, 0, 0, 3, 4}, .b = {3, 2, 0, 6, 5, 3, 4, 4},
      .lead = Lead::Pluck, .groove = Groove::Foundry, .arp = 2, .padCutoff = 800, .room = 0.45f, .echoBeats = 1.0, .wind = false, .seed = 81}},
    // Clock Summit: A harmonic minor by night, ticking, chimes on the hour.
    {"music_clock_summit", {.bpm = 126, .tonic = 57, .scale = kHarmonicMinor, .a = {0, 3, 4, 0, 5, 3, 1, 4}, .b = {5, 6, 2, 4, 0, 3, 1, 4},
      .lead = Lead::Bell, .groove = Groove::Clock, .arp = 2, .padCutoff = 1500, .room = 0.4f, .echoBeats = 0.75, .wind = false, .seed = 91}},
};
// clang-format on

template <size_t I>
Stereo RenderTheme() {
  return Compose(kThemes[I].theme);
}
template <size_t... I>
std::vector<ThemeEntry> Entries(std::index_sequence<I...>) {
  return {{kThemes[I].name, RenderTheme<I>}...};
}

}  // namespace

const std::vector<ThemeEntry>& Themes() {
  static const std::vector<ThemeEntry> themes = Entries(std::make_index_sequence<std::size(kThemes)>());
  return themes;
}

Stereo ToMusicRate(const Stereo& loop) {
  const size_t n = loop.size();
  // A windowed-sinc low-pass at 10 kHz (below the new Nyquist frequency of 11 kHz), run round the
  // loop so that its end filters into its start.
  constexpr int kTaps = 63;
  constexpr int kHalf = kTaps / 2;
  const double cutoff = 10000.0 / kRate;
  double h[kTaps];
  double sum = 0;
  for (int k = 0; k < kTaps; ++k) {
    const double x = k - kHalf;
    const double sinc = x == 0 ? 2 * cutoff : std::sin(kTwoPi * cutoff * x) / (kTwoPi / 2 * x);
    const double window =
        0.42 - 0.5 * std::cos(kTwoPi * k / (kTaps - 1)) + 0.08 * std::cos(2 * kTwoPi * k / (kTaps - 1));
    h[k] = sinc * window;
    sum += h[k];
  }
  Stereo out(n / 2);
  for (size_t m = 0; m < out.size(); ++m) {
    double acc = 0;
    for (int k = 0; k < kTaps; ++k) {
      const size_t i = (2 * m + n + static_cast<size_t>(k) - kHalf) % n;
      acc += h[k] * 0.5 * (static_cast<double>(loop.l[i]) + loop.r[i]);
    }
    out.l[m] = static_cast<float>(acc / sum);
  }
  float peak = 0;
  for (float x : out.l) peak = std::max(peak, std::fabs(x));
  if (peak > 0)
    for (float& x : out.l) x *= 0.7f / peak;
  return out;
}

}  // namespace synth
