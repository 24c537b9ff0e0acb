// Rewind anywhere: a scene played headless with an input script, then played again with rewinds at
// moments a seeded generator picks, of several lengths, each released and followed for a while.
// After a release the script goes on from the moment the rewind reached, and what the checks read
// of the world must be what they read of the first run at the same moments: the rewind put the
// world back, so what happens next is what happened then.
//
// A case is a scene, a script and a set of checks (Probe): each reads keyed values of the world
// after every frame (a discrete state that must be equal, a position that must be within reach).
// The moments are spread over the run where rewinding is possible and kept clear of the script's
// own rewinds, which the harness plays as the script has them. The run with rewinds is one
// continuous play: after a moment that matched it goes on to the next; after one that did not
// (or whenever it has drifted from the first run) it starts again from the first frame. Timing:
// a frame or two of slack either way (the cursor stands between samples, and the physics steps of
// a frame need not fall where they fell), given by `slackFrames`.
//
//   RewindAnywhereCase c{.scene = "hazard_lab", .script = "hazard_lab_walk.json", .seconds = 36,
//                        .probes = {CharacterProbe(), HazardProbe()}};
//   RewindAnywhereResult r = RunRewindAnywhere(c);
//   EXPECT_GE(r.share(), 0.95) << r.Report();
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Scene;
}

namespace testing_support {

// One value a check reads of the world after a frame.
struct Reading {
  std::string key;  // the same thing in every run ("Spikes/Floor Spikes 1#0")
  int state = 0;    // must be equal
  glm::vec3 position{0.0f};
  float reach = 0.1f;  // how far apart the positions may be
};

struct Probe {
  std::string name;
  std::function<void(engine::Scene&, std::vector<Reading>&)> read;
};

// The character's position ("Player"), within `reach` metres.
Probe CharacterProbe(float reach = 0.1f);
// Every hazard and rewindable gameplay object of the scene in play: its phase (or its heading, or
// whether a shooter's volume holds the character) and its position; shots while out, pickups
// until collected, broken copies while they lie about; the level clock's remaining time (as the
// position's x, within a tenth of a second).
Probe HazardProbe(float reach = 0.1f);

struct RewindAnywhereCase {
  std::string scene;
  std::string script;   // under tests/scenarios
  double seconds = 30;  // length of the first run
  std::vector<Probe> probes;
  // Preferences and shared state before each load (the unlocks, for a level).
  std::function<void()> prepare;
  bool skipOverview = true;
  int moments = 24;                               // rewinds tried
  std::vector<float> lengths{0.35f, 1.0f, 2.2f};  // seconds of the timeline rewound
  uint32_t seed = 1;
  double follow = 2.0;  // seconds compared after each release
  int slackFrames = 2;
};

struct RewindAnywhereResult {
  std::string scene;
  int tried = 0;
  int matched = 0;
  int restarts = 0;                 // plays started again from the first frame
  std::vector<std::string> misses;  // one line per moment that did not match

  double share() const { return tried ? static_cast<double>(matched) / tried : 0.0; }
  // "hazard_lab: 23 of 24 moments matched (96 %)" and the misses.
  std::string Report() const;
};

RewindAnywhereResult RunRewindAnywhere(const RewindAnywhereCase& c);

}  // namespace testing_support
