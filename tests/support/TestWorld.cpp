/*
 * Gives each test its own engine, empty scene and preferences folder, and steps frames at a fixed
 * length. The constructor resets shared process state before it opens the preferences and builds
 * the engine, and the destructor resets it again once the engine is gone. Both loaders parse and
 * build a scene and then make it active, replacing the one before.
 */
#include "support/TestWorld.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/core/ProcessState.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("RETRO_TEST_TMP");
  std::string root = base && *base ? base : fs::temp_directory_path().string();
  // The process id keeps parallel test processes apart and the counter keeps folders within one
  // process apart, as in retro-4711-0 and retro-4711-1.
  path_ = root + "/retro-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload reports failure without throwing, which a destructor must not do.
  fs::remove_all(path_, ec);
}

TestWorld::TestWorld() {
  static bool projectLoaded = false;
  if (!projectLoaded) {
    engine::Project::Load();
    projectLoaded = true;
  }
  engine::ProcessState::ResetAll();
  engine::Preferences::Open(dataDir_.path());
  engine_ = std::make_unique<engine::Engine>();
  loop_ = std::make_unique<engine::FrameLoop>(*engine_);
  engine_->scenes().SetActive(std::make_unique<engine::Scene>("test"));
}

TestWorld::~TestWorld() {
  // The loop was built on a reference to the engine, so it goes first.
  loop_.reset();
  engine_.reset();
  engine::ProcessState::ResetAll();
}

engine::Scene& TestWorld::LoadText(const std::string& json, const std::string& name) {
  auto def = engine::SceneFile::ParseText(json, name + ".json");
  engine_->scenes().SetActive(engine::SceneFile::Build(*def, name));
  return scene();
}

engine::Scene& TestWorld::LoadScene(const std::string& name) {
  auto def = engine::SceneFile::ParseScene(name);
  engine_->scenes().SetActive(engine::SceneFile::Build(*def, name));
  return scene();
}

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) loop_->RunFrame(frameDt);
}

// Rounds up to whole frames: 0.51 seconds is 30.6 frames, so 31 run. The small subtraction keeps a
// rounding error just above 30 from adding a frame.
void TestWorld::StepSeconds(double seconds) { Step(static_cast<int>(std::ceil(seconds / frameDt - 1e-9))); }

bool TestWorld::StepUntil(const std::function<bool()>& done, double seconds) {
  for (int i = 0, n = static_cast<int>(std::lround(seconds / frameDt)); i < n; ++i) {
    // The condition is tested after each frame, so one that already holds still costs a frame, and
    // zero seconds returns false untested.
    Step();
    if (done()) return true;
  }
  return false;
}

}  // namespace testing_support
