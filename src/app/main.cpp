// The game's entry point: parses the command line and runs the game (see README.md).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/platform/Platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = app::ParseCommandLine(args, &error);
  if (!cl) {
    std::fprintf(stderr, "retrograde: %s\n%s", error.c_str(), app::Usage());
    return 2;
  }
  auto game = std::make_unique<app::App>(std::move(*cl));
  const int status = game->Run();
  // In the browser the page's animation frames go on running the game after main returns.
  if (engine::Platform::FramesRunOn()) game.release();
  return status;
}
