// The built game binary run as a separate process, as a player or a script runs it.
#pragma once

#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace testing_support {

struct GameRun {
  int status = -1;  // exit status, or -1 if the program did not exit normally
  std::string err;  // what it wrote to standard error
};

// Runs the game with `args`, and `env` ("NAME=value") added to the environment; its standard
// output and error go to files in `dir`.
GameRun RunGame(const TempDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// A whole file as text ("" if it cannot be read).
std::string ReadText(const std::string& path);

}  // namespace testing_support
