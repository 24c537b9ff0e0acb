// The command line of the game binary (see README.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  std::string scene;  // empty: the start-up screen
  std::string dataDir;
  bool touch = false;
  bool fullscreen = false;
  bool skipOverview = false;
  bool headless = false;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  std::optional<double> frameDt;
  std::string inputScript;
  std::string recordInput;
  std::string trace;
  std::string screenshot;
  bool help = false;
};

// Parses argv (without the program name); on a bad argument returns nullopt with the reason.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
const char* Usage();

}  // namespace app
