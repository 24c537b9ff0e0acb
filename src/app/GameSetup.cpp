// Game-side set-up from the command line: the shared state the first scene reads, and the scene
// the game starts at.
#include "app/App.h"
#include "engine/platform/Platform.h"
#include "game/character/input/MobileInputController.h"
#include "game/events/Globals.h"
#include "game/flow/LevelNames.h"

namespace app {

void ConfigureGame(const CommandLine& commandLine) {
  // As if the level's camera tour had been seen, the way a restart finds it.
  if (commandLine.skipOverview) Globals::s_LevelOverviewDone = true;
  // A level started by name is the level being played, so that continuing leads to the next one.
  if (int n = LevelNames::LevelNumber(commandLine.scene); n >= 0) Globals::currentLevelIndex = n;
  // The on-screen controls come up on a touch screen; on a desktop only when asked for.
  Varnhal::ThirdPersonSystem::MobileInputController::SetTouchControlsEnabled(commandLine.touch ||
                                                                             engine::Platform::HasTouchScreen());
}

std::string StartupScene() {
  // The title, then the tutorial for a first-time player or the level selection.
  return "Dedication";
}

}  // namespace app
