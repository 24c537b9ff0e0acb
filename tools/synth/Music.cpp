/*
 * Writes two pieces of music as tables of chords and melody notes, and renders them. Nested loops
 * over bars and beats make a note with an instrument and add it to one of Song's three busses,
 * wrapping at the loop's end. When all notes are in, Mix runs the effects and returns the finished
 * stereo loop. Noise and pad seeds are fixed or counted up, so repeated hits differ from one
 * another while the whole piece stays repeatable.
 */
#include "Music.h"

#include <cmath>
#include <vector>

#include "Instruments.h"

namespace synth {
namespace {

// A loop of whole 4/4 bars with three busses: dry (drums, bass), room (sent to the reverb) and
// echo (arpeggios, bells).
class Song {
 public:
  // The busses are sized from n_, and members are initialised in the order they are declared, not
  // in the order written here. That is why they stand after n_ at the end of the class; moving
  // them above it would size them from an unset value. At 104 bpm, 8 bars come to 814154 frames.
  Song(double bpm, int bars) : beat_(60.0 / bpm), n_(static_cast<size_t>(Frames(bars * 4 * 60.0 / bpm))),
                               dry(n_), room(n_), echo(n_) {}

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

Stereo LevelMusic() {
  Song song(104, 8);
  const std::vector<Chord> bars = {
      {45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
      {45, {57, 60, 64}}, {41, {53, 57, 60}}, {43, {55, 59, 62}}, {40, {52, 56, 59}},
  };
  const double bar = song.Seconds(4);
  uint64_t seed = 1;
  for (int b = 0; b < 8; ++b) {
    const Chord& c = bars[b];
    // Pad: the chord over the whole bar, spread across the field.
    for (size_t k = 0; k < c.tones.size(); ++k)
      song.Play(song.room, Pad(MidiToHz(c.tones[k]), bar - 0.1, 0.35, 0.7, 1500, seed++), b, 0, 0.22f,
                -0.4f + 0.4f * static_cast<float>(k));
    // Bass: a pushing eighth-note figure on the root.
    const double hits[] = {0, 0.5, 1.5, 2, 3, 3.5};
    for (double h : hits) {
      const int note = c.root + (h == 3.5 ? 12 : 0);
      song.Play(song.dry, Bass(MidiToHz(note), song.Seconds(0.4), h == 0 ? 900 : 600), b, h, h == 0.5 ? 0.3f : 0.45f, 0);
    }
    // Arpeggio in sixteenths, up and down the chord an octave higher.
    const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int s = 0; s < 16; ++s) {
      const int idx = pattern[s % 8];
      // Index 3 stands for the first tone again, an octave above its place in the pattern. In the
      // first bar the figure climbs 69, 72, 76, 81.
      const int note = idx == 3 ? c.tones[0] + 24 : c.tones[static_cast<size_t>(idx)] + 12;
      const float accent = s % 4 == 0 ? 1.0f : 0.7f;
      song.Play(song.echo, Pluck(MidiToHz(note), 0.25, 0.7f), b, s * 0.25, 0.13f * accent, s % 2 ? 0.35f : -0.35f);
    }
    // Drums.
    song.Play(song.dry, Kick(0.8f), b, 0, 0.8f, 0);
    song.Play(song.dry, Kick(0.6f), b, 2, 0.7f, 0);
    if (b % 2 == 1) song.Play(song.dry, Kick(0.4f), b, 2.5, 0.5f, 0);
    // Doubling the bar number gives beat 1 the even seeds and beat 3 the odd ones, so no two
    // snares share their noise.
    song.Play(song.room, Snare(200 + static_cast<uint64_t>(b) * 2, 0.5f), b, 1, 0.35f, 0.05f);
    song.Play(song.room, Snare(201 + static_cast<uint64_t>(b) * 2, 0.5f), b, 3, 0.35f, 0.05f);
    for (int e = 0; e < 8; ++e)
      song.Play(song.dry, Hat(300 + static_cast<uint64_t>(b * 8 + e), e % 2 ? 0.07 : 0.04), b, e * 0.5,
                e % 2 ? 0.16f : 0.1f, 0.25f);
  }
  // A bell melody over the second half.
  struct N {
    int bar;
    double beat;
    int note;
  };
  const N melody[] = {{4, 0, 76}, {4, 2, 74}, {4, 3, 72}, {5, 0, 69}, {5, 2, 72}, {6, 0, 71},
                      {6, 2, 74}, {7, 0, 68}, {7, 2, 71}, {7, 3, 76}};
  for (const N& m : melody) song.Play(song.echo, Bell(MidiToHz(m.note), 1.0, 2.0f, 0.6f), m.bar, m.beat, 0.2f, 0.1f);
  // An echo of 0.75 beats is three sixteenths, about 0.43 s, so the repeats land on the arpeggio's
  // own grid.
  return song.Mix(0.35f, 0.75, 0.35f, 0.45f);
}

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
      // The strum below delays each tone by 0.04 beats, about 29 ms at 84 bpm.
      const double held = song.Seconds(at == 0 ? 1.4 : 1.2);
      for (size_t k = 0; k < c.tones.size(); ++k)
        song.Play(song.room, EPiano(MidiToHz(c.tones[k]), held, 0.5), b, at + 0.04 * static_cast<double>(k),
                  at == 0 ? 0.16f : 0.12f, -0.3f + 0.2f * static_cast<float>(k));
    }
    // Just the two lowest chord tones, an octave up and set to opposite sides, which leaves the
    // middle to the piano.
    for (size_t k = 0; k < 2; ++k)
      song.Play(song.room, Pad(MidiToHz(c.tones[k] + 12), bar - 0.1, 0.8, 1.0, 900, seed++), b, 0, 0.1f,
                k ? 0.5f : -0.5f);
    song.Play(song.dry, SubBass(MidiToHz(c.root), song.Seconds(1.8)), b, 0, 0.5f, 0);
    // Seven semitones up is the fifth: root 36 is followed by 43 on beat 2.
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
  const N melody[] = {{0, 0, 76}, {0, 1.5, 79}, {1, 0, 81}, {1, 2, 79}, {2, 0, 81}, {2, 1.5, 76},
                      {2, 3, 72}, {3, 0, 74}, {3, 2, 71}, {4, 0, 79}, {4, 1, 76}, {4, 2, 74},
                      {5, 0, 72}, {5, 2, 76}, {6, 0, 69}, {6, 1.5, 72}, {6, 3, 76}, {7, 0, 74}, {7, 2, 79}};
  for (const N& m : melody)
    song.Play(song.echo, Bell(MidiToHz(m.note + 12), 1.2, 3.5f, 0.4f), m.bar, m.beat, 0.1f, 0.2f);
  return song.Mix(0.45f, 1.5, 0.3f, 0.4f);
}

}  // namespace synth
