// A headless engine for tests: an empty active scene (or one built from JSON text), frames
// stepped at a fixed time, shared game state reset, preferences in a fresh temporary folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"

namespace testing_support {

// A unique empty folder, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class TestWorld {
 public:
  TestWorld();
  ~TestWorld();

  engine::Engine& engine() { return *engine_; }
  engine::FrameLoop& loop() { return *loop_; }
  engine::Scene& scene() { return *engine_->activeScene(); }
  const TempDir& dataDir() const { return dataDir_; }

  // Builds a scene from scene-file text and makes it the active one (throws SceneError).
  engine::Scene& LoadText(const std::string& json, const std::string& name = "test");
  // Loads assets/scenes/NAME.json now (throws SceneError).
  engine::Scene& LoadScene(const std::string& name);

  void Step(int frames = 1);
  void StepSeconds(double seconds);
  // Steps a frame at a time until `done` holds (true) or `seconds` of frames have passed (false).
  bool StepUntil(const std::function<bool()>& done, double seconds);
  double frameDt = 1.0 / 60.0;

 private:
  TempDir dataDir_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::FrameLoop> loop_;
};

}  // namespace testing_support
