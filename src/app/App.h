// The game program: builds the engine for a window or a headless run, loads the first scene and
// runs frames until the player quits or the run's frame or time limit is reached.
#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace engine {
class Engine;
class FrameLoop;
class InputScript;
class InputService;
}

namespace app {

class App {
 public:
  explicit App(CommandLine commandLine);
  ~App();
  // Returns the exit status: 0 for a run that ended normally, 2 for bad arguments or files.
  int Run();

 private:
  int Fail(const std::string& reason);
  bool AddServices(std::string* error);
  // Runs the frames; the reason, naming the file, when a headless run stopped at a failed load.
  std::string Loop();

  CommandLine cl_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::FrameLoop> loop_;
  std::unique_ptr<engine::InputScript> script_;
  engine::InputService* input_ = nullptr;  // owned by the engine
};

// Game-side set-up from the command line (shared state the first scene reads).
void ConfigureGame(const CommandLine& commandLine);
// The scene the game starts at without --scene.
std::string StartupScene();

}  // namespace app
