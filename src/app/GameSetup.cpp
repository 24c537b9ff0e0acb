#include "app/App.h"

namespace app {

void ConfigureGame(const CommandLine&) {}

std::string StartupScene() { return "LoadingScene"; }

}  // namespace app
