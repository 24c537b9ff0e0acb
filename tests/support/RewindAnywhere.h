// The rewind-anywhere check: a scripted run of a scene, rewound at many moments for several
// lengths and let go, must end every rewind in a world that was.
//
// The original run is played once from its first frame, and the character's path (and what the
// probes read: every hazard's phase and place, a scene's own) is kept frame by frame. Then
// the same run is played again, and at each moment picked by a seeded generator the rewind button
// is held for a length of play and let go; the original input is replayed from the moment the
// rewind reached, and for the next seconds the character's path and the probes' readings are
// compared with the original's at the same moments of play. A run that went elsewhere is played
// afresh from its first frame to the next moment, so one miss does not spoil the moments after it.
//
// At every moment tried the character must never be inside solid geometry, never in a holding move
// without its hold in reach, never climbing or pulling over with nothing to climb; the original
// run is held to the same, so that these checks are known to be fair.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "support/LevelWorld.h"

namespace Varnhal::ThirdPersonSystem {
class ThirdPersonSystem;
}

namespace testing_support {

// One scripted run of a scene.
struct RewindRun {
  RewindRun(std::string name, std::string scene, std::string script, int level = 0,
            std::function<void(LevelWorld&)> setUp = {}, double seconds = 0)
      : name(std::move(name)),
        scene(std::move(scene)),
        script(std::move(script)),
        level(level),
        setUp(std::move(setUp)),
        seconds(seconds) {}

  std::string name;    // in the figures
  std::string scene;   // assets/scenes/NAME.json
  std::string script;  // a file of tests/scenarios
  // A level's index: the run is its recorded clearing run, played with the preferences the levels
  // before it unlock and its camera tour (the script skips it). 0 for a gym.
  int level = 0;
  // Before the first frame, after the scene is loaded: where the character starts, for a station
  // of a gym that the script does not walk to.
  std::function<void(LevelWorld&)> setUp;
  // Seconds of play; 0: until the level is cleared, or three seconds after the script's last action.
  double seconds = 0;
};

// What the world must be after a rewind, beside the character's path: keyed values read after
// every frame and compared with the original run's at the same moment, within a frame or two
// either way (a change that falls between frames, a shot that goes a frame later).
struct Reading {
  std::string key;  // the same thing in every run ("Spikes/Floor Spikes 1#0")
  int state = 0;    // must be equal
  glm::vec3 position{0.0f};
  float reach = 0.1f;  // how far apart the positions may be (metres)
};

// A set of readings: the built-in HazardProbe, or a scene's own (a hazard's timer).
struct Probe {
  std::string name;
  std::function<void(engine::Scene&, std::vector<Reading>&)> read;
};

// Every hazard and rewindable gameplay object of the scene in play: its phase (or its heading, or
// whether a shooter is on) and its position; shots while out, pickups until collected, broken
// copies while they lie about; the level clock's remaining time (as the position's x, within a
// tenth of a second). Every run is checked with it.
Probe HazardProbe(float reach = 0.1f);

// The moments are picked along the run by a generator seeded with `seed` and the run's name: each
// a random while (up to `gap` seconds) after the replay of the one before has ended, rewound for
// one of `lengths` picked at random; `passes` times along the run.
struct RewindAnywhereSettings {
  uint32_t seed = 25;
  int passes = 2;                              // times along the run, each with moments of its own
  int moments = 0;                             // at most so many per pass; 0: as many as fit
  std::vector<double> lengths{0.3, 1.0, 2.2};  // seconds of play rewound
  double gap = 1.0;                            // seconds
  double follow = 2.0;                         // seconds after the release compared
  float pathTolerance = 0.1f;                  // metres
};

struct RewindAnywhereFigures {
  int tried = 0;
  int matched = 0;   // paths and the world (the hazards, the scene's probes) as they were
  int pathHeld = 0;  // paths as they were, whatever the world did
  // Moments where the world went elsewhere (a reading missed) first and the path went after it.
  int worldFirst = 0;
  int worldMissed = 0;  // moments where a reading missed at all
  // Moments that ended in a state that never is: each one a fault.
  std::vector<std::string> broken;
  // Moments whose replay went elsewhere, with how far and when.
  std::vector<std::string> offPath;
  // The original run failing the never-checks, or a fresh replay not following it: the check
  // itself would be unfair.
  std::vector<std::string> unfair;

  void Add(const RewindAnywhereFigures& other);
  double MatchedShare() const { return tried > 0 ? static_cast<double>(matched) / tried : 0.0; }
  // Of the moments where the world did not take the path elsewhere, the share whose path stayed
  // as it was: the character's own part of the figure.
  double CharacterShare() const {
    return tried > worldFirst ? static_cast<double>(pathHeld) / (tried - worldFirst) : 0.0;
  }
  // "NAME: N moments tried, M as they were (P %)", and what the world did, if it missed.
  std::string Figure(const std::string& name) const;
};

// Plays `run` and its rewinds; `probes` are the scene's own, besides HazardProbe.
RewindAnywhereFigures RewindAnywhere(const RewindRun& run, const RewindAnywhereSettings& settings = {},
                                     const std::vector<Probe>& probes = {});

// What must never be true of the character at any moment: "" when all is well, else what is wrong
// (inside a collider, holding on to nothing in reach, climbing onto nothing).
std::string ImpossibleCharacterState(Varnhal::ThirdPersonSystem::ThirdPersonSystem& system);

}  // namespace testing_support
