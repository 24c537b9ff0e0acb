// The character's line in the run trace (--trace): once per physics step, after the simulation,
// the pose, velocity, active ability, grounded flag and rewind state of the object tagged
// "Player":
//
//   {"frame": F, "time": T, "player": {"pos": [x, y, z], "vel": [x, y, z],
//    "ability": "FreeLocomotion" or null, "grounded": true, "rewind": "ALIVE"}}
//
// A scene system, so that it writes whatever state the character is in (dead, rewinding) and
// needs nothing in the scene files. It costs nothing when no trace is being written.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"

namespace Varnhal::ThirdPersonSystem {

class ThirdPersonSystem;

class CharacterTracer : public engine::SceneSystem {
 public:
  void AfterSimulate() override;

  // The record's members for one character (the part after "frame" and "time").
  static std::string Describe(const ThirdPersonSystem& system);

 private:
  engine::Ref<ThirdPersonSystem> character_;
  bool searched_ = false;  // no character in the scene: look again only when objects change
  size_t objectCount_ = 0;
};

}  // namespace Varnhal::ThirdPersonSystem
