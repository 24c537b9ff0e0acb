// One run of a level as its ghost replays it: the character's pose at moments of the level's clock
// of play, sampled at least as often as the rewind timeline samples (the race controller takes 25
// a second), with what its animator showed then (the base layer's state and how far into it, the
// state it was fading out of, and the parameters its blends and mirroring read), so that the ghost
// climbs, hangs and rolls as the character did. Between two samples At() interpolates.
//
// On disk (Encode/Decode), little-endian, a few tens of kilobytes for two minutes of play:
//   "RGGHOST1"          magic, with the format's version
//   u64 level hash      the level file's content hash (Hash) when the run was made
//   u32 payload size, u32 payload checksum (FNV-1a over the payload)
//   payload: the level's name, the clear time (f64 seconds), the names of the states and of the
//   parameters the samples use (so a regenerated animation graph still reads an old run), then
//   the samples, each a flags byte and what changed: the time and place as deltas from the
//   sample before (milliseconds and millimetres; absolute at a key sample), the rotation in 32
//   bits, the state's time in 16, a state index when it changed, the fade when there is one, the
//   parameters at 1/100 when they changed.
// Decode refuses, with the reason, anything that is not such a file whole: a wrong magic or
// version, a size or checksum that does not match, an index or a count out of range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct GhostSample {
  static constexpr int kMaxParameters = 8;

  double time = 0.0;  // seconds of play
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  int state = -1;          // index into GhostRun::stateNames; -1: none
  float stateTime = 0.0f;  // normalised, 0 to 1 (a loop's fraction)
  int fadeFrom = -1;       // the state it fades out of; -1: no fade
  float fadeFromTime = 0.0f;
  float fade = 1.0f;                               // weight of `state`: the fade's progress, 1 without one
  std::array<float, kMaxParameters> parameters{};  // by GhostRun::parameterNames
};

class GhostRun {
 public:
  std::string level;       // "level_1"
  uint64_t levelHash = 0;  // Hash of the level file the run was made on
  double clearTime = 0.0;  // the run's clear time, seconds
  std::vector<std::string> stateNames;
  std::vector<std::string> parameterNames;  // at most GhostSample::kMaxParameters
  std::vector<GhostSample> samples;         // by time, ascending

  // Seconds of play of the last sample.
  double duration() const { return samples.empty() ? 0.0 : samples.back().time; }
  // The moment at `time`: interpolated between the samples around it, the first or the last one
  // outside them. The run must have a sample.
  GhostSample At(double time) const;
  // Forgets the samples later than `time` (a rewind took the run back there).
  void TruncateAfter(double time);

  std::string Encode() const;
  static bool Decode(const std::string& bytes, GhostRun& out, std::string* why);

  // 64-bit FNV-1a of a file's content.
  static uint64_t Hash(const std::string& text);
};
