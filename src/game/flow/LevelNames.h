// The names of the game's levels: "tutorial_level" is level 0 and "level_" followed by a number
// without leading zeros (level_1, level_12) is that level. Every other scene (the menus, the gyms
// and labs a scene is started in by name) is no level, and playing it counts for no level.
#pragma once

#include <string>

struct LevelNames {
  static inline const std::string kTutorial = "tutorial_level";

  // The number of a level scene, or -1 for a scene that is no level.
  static int LevelNumber(const std::string& sceneName);
  // The number of the level being played: the active scene's, -1 when it is no level.
  static int ActiveLevel();
};
