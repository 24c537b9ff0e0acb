// What a frame of a real level costs next to the physics in it. Each level runs headless through
// the whole engine with its recorded run, as `retrograde --headless --input-script` plays it, and
// every frame is timed twice: the whole frame, and the part of it that is Bullet stepping the
// level's world (from the world's pre-tick to its post-tick callback, so our own work around the
// step, the pose syncing and the contact callbacks, is on the engine's side). Both come from the
// same frames of the same world under the same load, side by side; measuring Bullet by stepping
// the world once more would change the run.
//
// The run is played a few times; it is deterministic, so frame i is the same work each time, and
// the smallest time of each frame over the plays leaves out what the shared machine's other work
// added. Frames before the first physics step (the level being built) are left out.
//
// Prints, for each level:
//   level frame ratio NAME: X          summed frame time over summed Bullet step time
//   level frame NAME: X us, Bullet Y us, Z frames, cleared   (per frame, over the measured frames)
//
// BENCH_LEVELS="level_8" runs only the levels listed; BENCH_PLAYS=1 plays each once (a profiler).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <btBulletDynamicsCommon.h>

#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputService.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/SimulatedAdvertProvider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/events/Globals.h"
#include "game/flow/EGameState.h"
#include "game/flow/GameController.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameDt = 1.0 / 60.0;
constexpr int kMaxFrames = 60 * 180;

struct LevelRun {
  std::string scene;
  std::string script;  // under tests/scenarios
  int levelIndex;      // what the levels before it unlock; -1 for a lab
};

// The time Bullet spends inside the world's steps, added up between reads.
struct StepClock {
  Clock::time_point started;
  double seconds = 0;
  static void Before(btDynamicsWorld* w, btScalar) {
    static_cast<StepClock*>(w->getWorldUserInfo())->started = Clock::now();
  }
  static void After(btDynamicsWorld* w, btScalar) {
    auto* c = static_cast<StepClock*>(w->getWorldUserInfo());
    c->seconds += std::chrono::duration<double>(Clock::now() - c->started).count();
  }
};

struct Play {
  std::vector<double> frame, bullet;  // per frame, seconds
  bool cleared = false;
};

std::string SourceDir() { return std::string(RETRO_SOURCE_ASSETS) + "/.."; }

Play PlayOnce(const LevelRun& run, const std::string& dataDir) {
  engine::ProcessState::ResetAll();
  engine::Preferences::Open(dataDir);
  engine::Preferences::SetInt("CAMERA_RECENTER", 0);
  if (run.levelIndex < 0 || run.levelIndex >= 2) engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  if (run.levelIndex >= 4) engine::Preferences::SetInt(Globals::DOUBLE_JUMP_ENABLED, 1);
  if (run.levelIndex >= 0)
    Globals::currentLevelIndex = run.levelIndex;
  else
    Globals::s_LevelOverviewDone = true;  // a lab is played from its start, as --skip-overview does
  engine::AdvertProvider::Set(
      std::make_unique<engine::SimulatedAdvertProvider>(engine::SimulatedAdvertProvider::Knobs::FromSettings()));

  auto eng = std::make_unique<engine::Engine>(engine::Engine::Options{true});
  auto loop = std::make_unique<engine::FrameLoop>(*eng);
  eng->AddService(std::make_unique<engine::NullRenderer>());
  auto input = std::make_unique<engine::InputService>(engine::InputService::Options{false});
  input->Play(engine::InputScript::Load(SourceDir() + "/tests/scenarios/" + run.script, engine::Input::map()),
              kFrameDt);
  eng->AddService(std::move(input));
  eng->AddService(std::make_unique<engine::NullAudioDevice>());
  std::string error;
  if (!eng->scenes().LoadNow(run.scene, &error)) {
    std::fprintf(stderr, "bench_level_frame: %s\n", error.c_str());
    std::exit(2);
  }

  Play play;
  StepClock clock;
  btDiscreteDynamicsWorld* timed = nullptr;
  for (int i = 0; i < kMaxFrames; ++i) {
    engine::Scene* scene = eng->activeScene();
    btDiscreteDynamicsWorld* dynamics = &engine::PhysicsBackend::For(*scene).dynamics();
    if (dynamics != timed) {  // a new scene has a new world
      dynamics->setInternalTickCallback(&StepClock::Before, &clock, true);
      dynamics->setInternalTickCallback(&StepClock::After, &clock, false);
      timed = dynamics;
    }
    const int64_t steps = engine::Time::physicsStepCount();
    clock.seconds = 0;
    auto a = Clock::now();
    loop->RunFrame(kFrameDt);
    auto b = Clock::now();
    if (steps > 0) {  // the level is built and running
      play.frame.push_back(std::chrono::duration<double>(b - a).count());
      play.bullet.push_back(clock.seconds);
    }
    auto* controller = eng->activeScene()->FindObjectOfType<GameController>();
    if (controller && controller->m_CurrentGameState == EGameState::LEVEL_CLEARED) {
      play.cleared = true;
      break;
    }
  }
  loop.reset();
  eng.reset();
  engine::ProcessState::ResetAll();
  return play;
}

std::vector<std::string> Listed(const char* env) {
  std::vector<std::string> out;
  std::istringstream in(env);
  for (std::string s; in >> s;) out.push_back(s);
  return out;
}

}  // namespace

int main() {
  engine::Project::Load();
  engine::Input::LoadMap();
  char dir[] = "/tmp/retro-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;

  std::vector<LevelRun> runs = {{"level_8", "level_8_clear.json", 8}, {"hazard_lab", "hazard_lab_walk.json", -1}};
  if (const char* only = std::getenv("BENCH_LEVELS")) {
    std::vector<std::string> names = Listed(only);
    std::erase_if(runs,
                  [&](const LevelRun& r) { return std::find(names.begin(), names.end(), r.scene) == names.end(); });
  }
  int plays = 5;
  if (const char* p = std::getenv("BENCH_PLAYS")) plays = std::max(1, std::atoi(p));

  for (const LevelRun& run : runs) {
    std::vector<double> frame, bullet;
    bool cleared = true;
    for (int k = 0; k < plays; ++k) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      Play p = PlayOnce(run, dir);
      cleared &= p.cleared;
      if (k == 0) {
        frame = p.frame;
        bullet = p.bullet;
        continue;
      }
      const size_t n = std::min(frame.size(), p.frame.size());
      frame.resize(n);
      bullet.resize(n);
      for (size_t i = 0; i < n; ++i) {
        frame[i] = std::min(frame[i], p.frame[i]);
        bullet[i] = std::min(bullet[i], p.bullet[i]);
      }
    }
    double frameSum = 0, bulletSum = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
      frameSum += frame[i];
      bulletSum += bullet[i];
    }
    const double n = std::max<double>(1, static_cast<double>(frame.size()));
    std::printf("level frame ratio %s: %.3f\n", run.scene.c_str(), bulletSum > 0 ? frameSum / bulletSum : 0.0);
    std::printf("level frame %s: %.1f us, Bullet %.1f us, %zu frames, %s\n", run.scene.c_str(), frameSum / n * 1e6,
                bulletSum / n * 1e6, frame.size(), cleared ? "cleared" : "NOT cleared");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
