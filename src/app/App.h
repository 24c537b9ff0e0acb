// The game program: builds the engine for a window or a headless run, loads the first scene and
// runs frames until the player quits or the run's frame or time limit is reached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace engine {
class Engine;
class FrameLoop;
class InputScript;
class InputService;
}  // namespace engine

namespace app {

class App {
 public:
  explicit App(CommandLine commandLine);
  ~App();
  // Returns the exit status: 0 for a run that ended normally, 2 for bad arguments or files. In
  // the browser it returns once the first scene is running (engine::Platform::FramesRunOn()); the
  // App must then live on for the page's frames.
  int Run();

 private:
  int Fail(const std::string& reason);
  bool AddServices(std::string* error);
  // The frames of the run: StartFrames before the first, Step for each (false once the run is
  // over, or a headless run's scene failed to load), Finish after the last (the save and the
  // screenshot; returns the exit status).
  void StartFrames();
  bool Step();
  int Finish();

  CommandLine cl_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::FrameLoop> loop_;
  std::unique_ptr<engine::InputScript> script_;
  engine::InputService* input_ = nullptr;  // owned by the engine
  bool fixedStep_ = true;
  double frameDt_ = 1.0 / 60.0;
  int64_t frameLimit_ = -1;  // frames of the run; -1: until the player quits
  int64_t frame_ = 0;
  uint64_t lastCounter_ = 0;
  int status_ = 0;
  std::string failed_;  // why a headless run stopped at a failed load, naming the file
};

// Game-side set-up from the command line (shared state the first scene reads).
void ConfigureGame(const CommandLine& commandLine);
// The scene the game starts at without --scene.
std::string StartupScene();

}  // namespace app
