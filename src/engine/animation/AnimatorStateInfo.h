// What an animator layer is playing: the state's names and hashes, how far it has played and how
// long it is. An invalid info (no state) is returned for the next state of a layer that is not in
// a transition.
#pragma once

#include <string>

namespace engine {

struct AnimatorStateInfo {
  bool valid = false;
  std::string layerName;
  std::string fullPath;  // "Climb.Hang Idle"
  std::string name;      // "Hang Idle"
  std::string tag;
  int pathHash = 0;      // hash of the full path
  int fullPathHash = 0;  // hash of "Layer Name.full path"
  int shortNameHash = 0;
  int tagHash = 0;
  // Plays on past 1 (a looping state counts its cycles: 2.95 is late in the third).
  float normalizedTime = 0;
  // Seconds one pass of the state takes at its own speed (its motion's length / |speed|).
  float length = 0;
  float speed = 1;            // the state's speed
  float speedMultiplier = 1;  // its speed parameter's value (1 without one)
  bool loop = false;

  // The full path, or "Layer Name.full path".
  bool IsName(const std::string& n) const {
    return valid && (n == fullPath || (n.size() == layerName.size() + 1 + fullPath.size() &&
                                       n.compare(0, layerName.size(), layerName) == 0 && n[layerName.size()] == '.' &&
                                       n.compare(layerName.size() + 1, std::string::npos, fullPath) == 0));
  }
  // Any of the state's hashes (full path, layer-qualified path or short name).
  bool IsName(int hash) const { return valid && (hash == pathHash || hash == fullPathHash || hash == shortNameHash); }
  bool IsTag(const std::string& t) const { return valid && t == tag; }
};

}  // namespace engine
