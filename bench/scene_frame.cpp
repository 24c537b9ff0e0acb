// What a whole frame of our engine costs next to the physics in it. A scene of N rewindable
// dynamic bodies (N = 100, 1000, 5000), each with a collider, a rigid body, a mesh renderer, a
// rewindable and a slow-motion listener, every tenth with a collision receiver, plus what a level
// has around them (the event bus, the rewind and slow-motion controllers, a sun, a camera, a small
// canvas), runs headless through the whole engine, one physics step per frame. Against it, Bullet
// steps the same bodies by itself (the same world, stepped directly), alternated frame by frame so
// both see the same pile and the same load on a shared machine. Every body is kept awake: a pile
// at rest would fall asleep and cost nothing.
//
// Prints, for each N:
//   scene frame ratio N bodies: X     median frame through the engine over median Bullet step
//   first frame N bodies: X ms        the frame that creates and starts everything
//   bytes per body per recorded second N bodies: X   (what the rewind timeline holds per body)
//   rewind enter / leave N bodies: X ms / Y ms, normal frame Z ms   (medians of five rewinds)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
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
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputService.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/events/Layers.h"
#include "game/flow/EGameState.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeRewindable.h"
#include "game/timecontrol/TimeSlowController.h"
#include "game/timecontrol/TimeSlowListener.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// What a hazard or a pickup does with its contacts: looks at them.
class ContactCounter : public engine::Component {
 public:
  int contacts = 0;
  void OnCollisionEnter(const engine::Collision& c) override { contacts += static_cast<int>(c.contacts.size()); }
  void OnCollisionStay(const engine::Collision& c) override { contacts += static_cast<int>(c.contacts.size()); }
};

struct Result {
  double ratio = 0, firstFrame = 0, normalFrame = 0, rewindEnter = 0, rewindLeave = 0;
  double bytesPerBodySecond = 0;  // what the rewind's timeline holds for each body, per second of window
};

class SceneBench {
 public:
  explicit SceneBench(int bodies) : bodies_(bodies) {
    engine::ProcessState::ResetAll();
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    engine_ = std::make_unique<engine::Engine>();
    loop_ = std::make_unique<engine::FrameLoop>(*engine_);
    engine_->AddService(std::make_unique<engine::NullRenderer>());
    engine_->AddService(std::make_unique<engine::InputService>(engine::InputService::Options{false}));
    engine_->AddService(std::make_unique<engine::NullAudioDevice>());
    engine_->scenes().SetActive(std::make_unique<engine::Scene>("bench"));
    Build(*engine_->activeScene());
  }
  ~SceneBench() {
    loop_.reset();
    engine_.reset();
    engine::ProcessState::ResetAll();
  }

  Result Run(int rounds) {
    Result r;
    auto t0 = Clock::now();
    loop_->RunFrame(kStep);
    r.firstFrame = Seconds(t0, Clock::now());
    Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(
        Varnhal::ThirdPersonSystem::EventsRegister::GAME_CONTROLLER_STATE_CHANGED, nullptr,
        Varnhal::ThirdPersonSystem::EventParam(EGameState::RUNNING));
    dynamics_ = &engine::PhysicsWorld::Of(*engine_->activeScene()).backend()->dynamics();
    KeepAwake();
    for (int i = 0; i < 60; ++i) loop_->RunFrame(kStep);  // settle, and fill the rewind history

    std::vector<double> ours, bullet;
    for (int i = 0; i < rounds; ++i) {
      auto a = Clock::now();
      loop_->RunFrame(kStep);
      auto b = Clock::now();
      dynamics_->stepSimulation(kStep, 0);
      auto c = Clock::now();
      ours.push_back(Seconds(a, b));
      bullet.push_back(Seconds(b, c));
    }
    r.normalFrame = Median(ours);
    r.ratio = r.normalFrame / Median(bullet);
    r.bytesPerBodySecond = double(controller_->timeline().bytesAllocated()) / bodies_ / controller_->timelineLength;

    // The press is read in the frame it happens in: that frame enters the rewind, and the
    // release's frame leaves it. Medians of a few rewinds, each after some recording.
    std::vector<double> enters, leaves;
    for (int k = 0; k < 5; ++k) {
      Globals::gRewindUsage = 0;  // a level allows only a few rewinds
      for (int i = 0; i < 15; ++i) loop_->RunFrame(kStep);
      press_ = true;
      auto e0 = Clock::now();
      loop_->RunFrame(kStep);
      enters.push_back(Seconds(e0, Clock::now()));
      press_ = false;
      for (int i = 0; i < 10; ++i) loop_->RunFrame(kStep);
      release_ = true;
      auto l0 = Clock::now();
      loop_->RunFrame(kStep);
      leaves.push_back(Seconds(l0, Clock::now()));
      release_ = false;
      KeepAwake();  // leaving the rewind lets the bodies sleep again
    }
    r.rewindEnter = Median(enters);
    r.rewindLeave = Median(leaves);
    return r;
  }

 private:
  void Build(engine::Scene& scene) {
    scene.CreateObject("Events").AddComponent<Varnhal::ThirdPersonSystem::GlobalEvents>();
    auto& sun = scene.CreateObject("Sun");
    sun.transform().SetRotation(glm::quat(glm::radians(glm::vec3(50, 30, 0))));
    sun.AddComponent<engine::Light>();
    auto& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 20, -40});
    cam.AddComponent<engine::Camera>();

    const int side = static_cast<int>(std::ceil(std::sqrt(bodies_ / 5.0)));
    const float half = side * 0.55f + 1.0f;
    auto& ground = scene.CreateObject("Ground");
    ground.SetLayer(Layers::Ground);
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({2 * half + 4, 1, 2 * half + 4});
    auto& groundLook = ground.AddComponent<engine::MeshRenderer>();
    groundLook.size = {2 * half + 4, 1, 2 * half + 4};
    for (int i = 0; i < 4; ++i) {  // walls keep the pile together
      auto& wall = scene.CreateObject("Wall");
      bool alongX = i < 2;
      float s = i % 2 == 0 ? 1.0f : -1.0f;
      wall.transform().SetPosition(alongX ? glm::vec3(0, 4, s * (half + 0.5f)) : glm::vec3(s * (half + 0.5f), 4, 0));
      wall.AddComponent<engine::BoxCollider>().SetSize(alongX ? glm::vec3(2 * half + 2, 8, 1)
                                                              : glm::vec3(1, 8, 2 * half + 2));
    }

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    for (int i = 0; i < bodies_; ++i) {
      int x = i % side, z = (i / side) % side, y = i / (side * side);
      auto& o = scene.CreateObject("Body " + std::to_string(i));
      o.transform().SetPosition(
          {(x - side / 2.0f) * 1.1f + jitter(rng), 0.6f + y * 1.1f, (z - side / 2.0f) * 1.1f + jitter(rng)});
      auto& look = o.AddComponent<engine::MeshRenderer>();
      if (i % 2 == 0) {
        o.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.9f));
        look.size = glm::vec3(0.9f);
      } else {
        o.AddComponent<engine::SphereCollider>().SetRadius(0.45f);
        look.mesh = "sphere";
        look.size = glm::vec3(0.9f);
      }
      o.AddComponent<engine::Rigidbody>().mass = 1 + (i % 4);
      o.AddComponent<TimeRewindable>().type = ERewindableType::RIGID_BODY;
      o.AddComponent<TimeSlowListener>();
      if (i % 10 == 0) o.AddComponent<ContactCounter>();
    }

    auto& slow = scene.CreateObject("Time Slow");
    slow.AddComponent<TimeSlowController>();
    auto& rewind = scene.CreateObject("Time Rewind");
    auto& controller = rewind.AddComponent<TimeRewindController>();
    controller_ = &controller;
    controller.SetRewindInputSource([this] { return TimeRewindController::RewindInput{press_, release_}; });

    // A level's head-up display: a handful of labels on a canvas.
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < 12; ++i) {
      auto& label = scene.CreateObject("Label " + std::to_string(i), &canvas.transform());
      auto& rt = label.AddComponent<engine::RectTransform>();
      rt.anchorMin = rt.anchorMax = glm::vec2(0.1f + 0.07f * i, 0.9f);
      rt.sizeDelta = {200, 60};
      label.AddComponent<engine::Text>().text = "Label";
    }
  }

  void KeepAwake() {
    auto& objects = dynamics_->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
      if (auto* rb = btRigidBody::upcast(objects[i]); rb && !rb->isStaticOrKinematicObject())
        rb->setActivationState(DISABLE_DEACTIVATION);
  }

  int bodies_;
  TimeRewindController* controller_ = nullptr;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::FrameLoop> loop_;
  btDiscreteDynamicsWorld* dynamics_ = nullptr;
  bool press_ = false, release_ = false;
};

}  // namespace

int main() {
  engine::Project::Load();
  engine::Input::LoadMap();
  // Preferences in a folder of their own that is thrown away: the bench unlocks the rewind.
  char dir[] = "/tmp/retro-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  engine::Preferences::Open(dir);
  // BENCH_SCENE_SIZES="5000" runs only the sizes listed (for profiling one of them).
  std::vector<int> sizes = {100, 1000, 5000};
  if (const char* only = std::getenv("BENCH_SCENE_SIZES")) {
    sizes.clear();
    for (char* p = const_cast<char*>(only); *p;) {
      long v = std::strtol(p, &p, 10);
      if (v > 0) sizes.push_back(static_cast<int>(v));
      while (*p && (*p < '0' || *p > '9')) ++p;
    }
  }
  for (int n : sizes) {
    SceneBench bench(n);
    Result r = bench.Run(n >= 5000 ? 60 : 150);
    std::printf("scene frame ratio %d bodies: %.3f\n", n, r.ratio);
    std::printf("first frame %d bodies: %.1f ms\n", n, r.firstFrame * 1e3);
    std::printf("bytes per body per recorded second %d bodies: %.0f\n", n, r.bytesPerBodySecond);
    std::printf("rewind enter / leave %d bodies: %.1f ms / %.1f ms, normal frame %.1f ms\n", n, r.rewindEnter * 1e3,
                r.rewindLeave * 1e3, r.normalFrame * 1e3);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
