/*
 * Turns a scene name into a level number by strict parsing, so a name that only resembles a level
 * counts as none.
 */
#include "game/flow/LevelNames.h"

#include <charconv>

#include "engine/scene/SceneManager.h"

int LevelNames::LevelNumber(const std::string& sceneName) {
  if (sceneName == kTutorial) return 0;
  const std::string prefix = "level_";
  if (sceneName.size() <= prefix.size() || sceneName.compare(0, prefix.size(), prefix) != 0) return -1;
  const char* first = sceneName.data() + prefix.size();
  const char* last = sceneName.data() + sceneName.size();
  if (*first == '0') return -1;  // level names have no leading zeros
  int n = 0;
  auto [p, ec] = std::from_chars(first, last, n);
  // "level_12" gives 12; "level_12b" stops before its end, "level_-3" is not positive and a number
  // too big for int sets ec, so these give -1.
  return ec == std::errc() && p == last && n > 0 ? n : -1;
}

int LevelNames::ActiveLevel() { return LevelNumber(engine::SceneManager::ActiveSceneName()); }
