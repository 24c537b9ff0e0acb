// The game's entry point: parses the command line and runs the game (see README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = app::ParseCommandLine(args, &error);
  if (!cl) {
    std::fprintf(stderr, "retrograde: %s\n%s", error.c_str(), app::Usage());
    return 2;
  }
  app::App game(std::move(*cl));
  return game.Run();
}
