// Measures, frame by frame, the player character as the renderer draws it:
// - how far its feet slide: a foot its clips say is down ("LeftFootContact", "RightFootContact"
//   at 1) and that moves over one plant, in the frame of the ground it stands on, kept per clip
//   (the base layer's heaviest in the frame);
// - how hard its bones jump at cross-fades: while the base layer fades into a state (and the two
//   frames after, where a fade that ends abruptly shows), the change of each bone's velocity
//   between frames (the second difference of its position from the hips, so that the body's own
//   travel does not count), kept per state faded into.
// Both as the worst seen.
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

#include "engine/animation/HumanBone.h"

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
    float jump = 0;       // metres
    int fades = 0;
    std::string jumpAt;
  };

  // Measures the player of `scene` from now on, as the run named `run`; earlier runs' figures stay.
  void Attach(engine::Scene& scene, const std::string& run);
  // After each frame.
  void Sample();

  // Foot drift per clip; bone jumps per state faded into.
  const std::map<std::string, Figures>& perClip() const { return clips_; }
  const std::map<std::string, Figures>& perFade() const { return fades_; }
  Figures Worst() const;
  // One line per clip and per state faded into, in centimetres.
  std::string Report() const;

 private:
  struct Plant {
    bool on = false;
    const engine::Transform* ground = nullptr;
    glm::vec3 start{0.0f};  // in the ground's frame
  };
  void Note(float value, float& worst, std::string& at, const std::string& what) const;
  void SampleFade();

  std::string run_;
  engine::SceneObject* player_ = nullptr;
  engine::Animator* animator_ = nullptr;
  int frame_ = 0;
  std::map<std::string, Figures> clips_;
  std::array<Plant, 2> plants_{};
  std::map<std::string, Figures> fades_;
  // The bones relative to the body, the last two frames (oldest first), and how many are known.
  std::array<std::array<glm::vec3, engine::kHumanBoneCount>, 2> bones_{};
  int bonesKnown_ = 0;
  std::string fadeInto_;  // the state the base layer fades into, or faded into lately
  int framesSinceFade_ = 1000;
  float fadeProgress_ = 0;
};

}  // namespace testing_support
