// Measures, frame by frame, how far the player character's feet slide as the renderer draws
// them: a foot its clips say is down ("LeftFootContact", "RightFootContact" at 1) and that moves
// over one plant, in the frame of the ground it stands on. Figures are kept per clip (the base
// layer's heaviest in the frame), as the worst seen.
//
//   FigureMeter meter;
//   meter.Attach(world.scene(), "running");
//   for (...) { world.Step(); meter.Sample(); }
//   EXPECT_LE(meter.Worst().drift, 0.02f) << meter.Report();
#pragma once

#include <array>
#include <map>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Animator;
class Scene;
class SceneObject;
class Transform;
}  // namespace engine

namespace testing_support {

class FigureMeter {
 public:
  struct Figures {
    float drift = 0;  // metres
    int plants = 0;
    std::string driftAt;  // where the worst was seen
  };

  // Measures the player of `scene` from now on, as the run named `run`; earlier runs' figures stay.
  void Attach(engine::Scene& scene, const std::string& run);
  // After each frame.
  void Sample();

  const std::map<std::string, Figures>& perClip() const { return clips_; }
  Figures Worst() const;
  // One line per clip: the drift in centimetres and the plants it comes from.
  std::string Report() const;

 private:
  struct Plant {
    bool on = false;
    const engine::Transform* ground = nullptr;
    glm::vec3 start{0.0f};  // in the ground's frame
  };
  void Note(float value, float& worst, std::string& at, const std::string& what) const;

  std::string run_;
  engine::SceneObject* player_ = nullptr;
  engine::Animator* animator_ = nullptr;
  int frame_ = 0;
  std::map<std::string, Figures> clips_;
  std::array<Plant, 2> plants_{};
};

}  // namespace testing_support
