// Instruments: single notes and hits, each rendered into its own mono buffer (tail included),
// for the music and for the interface and game sounds built from them.
#pragma once

#include <cstdint>

#include "Dsp.h"

namespace synth {

// A plucked tone: triangle and sine partials with a quick, bright decay.
Mono Pluck(double hz, double seconds, float brightness);
// A mellow bell (two-operator FM): interface chimes and the pickup.
Mono Bell(double hz, double seconds, float ratio, float index);
// Electric piano (FM with a decaying index): the menu's chords.
Mono EPiano(double hz, double held, double release);
// Soft pad: detuned saws through a low-pass, slow attack and release.
Mono Pad(double hz, double held, double attack, double release, float cutoff, uint64_t seed);
// Bass: saw with a closing filter, and a sine underneath.
Mono Bass(double hz, double held, float cutoff);
// Sub bass: a sine with a soft edge.
Mono SubBass(double hz, double held);

// Drums.
Mono Kick(float punch);
Mono Snare(uint64_t seed, float tone);
Mono Hat(uint64_t seed, double decay);
Mono Shaker(uint64_t seed);

// Noise through a band-pass whose centre moves from `fromHz` to `toHz`, under a swell.
Mono Whoosh(double seconds, double fromHz, double toHz, double q, uint64_t seed);
// A low thump: a sine falling in pitch, with a short noisy transient.
Mono Thump(double seconds, double fromHz, double toHz, float grit, uint64_t seed);
// Inharmonic ringing partials (metal), each with its own decay.
Mono Ring(const double* partials, int count, double seconds, double baseDecay, uint64_t seed);

}  // namespace synth
