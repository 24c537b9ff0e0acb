// Game-side set-up from the command line: the shared state the first scene reads, and the scene
// the game starts at.
#include <charconv>

#include "app/App.h"
#include "engine/platform/Platform.h"
#include "game/character/input/MobileInputController.h"
#include "game/events/Globals.h"

namespace app {

namespace {
// The number of a level scene ("level_12" is 12, "tutorial_level" is 0), or -1 for other scenes.
int LevelNumber(const std::string& scene) {
  if (scene == "tutorial_level") return 0;
  const std::string prefix = "level_";
  if (scene.size() <= prefix.size() || scene.compare(0, prefix.size(), prefix) != 0) return -1;
  const char* first = scene.data() + prefix.size();
  const char* last = scene.data() + scene.size();
  if (*first == '0') return -1;  // level names have no leading zeros
  int n = 0;
  auto [p, ec] = std::from_chars(first, last, n);
  return ec == std::errc() && p == last && n > 0 ? n : -1;
}

}  // namespace

void ConfigureGame(const CommandLine& commandLine) {
  // As if the level's camera tour had been seen, the way a restart finds it.
  if (commandLine.skipOverview) Globals::s_LevelOverviewDone = true;
  // A level started by name is the level being played, so that continuing leads to the next one.
  if (int n = LevelNumber(commandLine.scene); n >= 0) Globals::currentLevelIndex = n;
  // The on-screen controls come up on a touch screen; on a desktop only when asked for.
  Varnhal::ThirdPersonSystem::MobileInputController::SetTouchControlsEnabled(commandLine.touch ||
                                                                             engine::Platform::HasTouchScreen());
}

std::string StartupScene() {
  // The title, then the tutorial for a first-time player or the level selection.
  return "Dedication";
}

}  // namespace app
