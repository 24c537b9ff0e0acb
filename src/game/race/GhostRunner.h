// The ghost of the player's best run in a level: a translucent copy of the character's figure that
// shows, at each moment of play, the pose the character had at that moment of the best run: its
// place and turn, and the animation it showed, so it climbs, hangs and rolls as it did. It is no
// body: it has no collider and no rigid body and is not tagged as the player, so nothing touches it
// and it sets nothing off. The race controller moves it (ShowAt) by the level's clock of play.
//
// The figure is the object's child named "figure" (the character's figure template); at creation
// it is tinted with m_Tint, made see-through, casts no shadow and leaves the character's shared
// material alone (a hurt flash of the character does not flash the ghost). Once the run is over the
// ghost stands at its finish, fading out over m_FadeOutTime seconds.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/HumanBone.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AnimatorGraph;
class MeshRenderer;
class Transform;
}  // namespace engine
class GhostRun;

class GhostRunner : public engine::Component {
 public:
  std::string m_Graph = "character";  // the animation graph the runs were recorded from
  glm::vec4 m_Tint{0.5f, 0.9f, 1.0f, 0.5f};
  float m_FadeOutTime = 1.0f;

  void SetRun(std::shared_ptr<const GhostRun> run);
  // Shows the run's moment at `playTime` seconds of play.
  void ShowAt(double playTime);
  void Hide();
  bool shown() const;
  const std::shared_ptr<const GhostRun>& run() const { return run_; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;

 private:
  void SetAlpha(float alpha);

  std::shared_ptr<const engine::AnimatorGraph> graph_;
  std::shared_ptr<const GhostRun> run_;
  std::vector<int> stateMap_;      // the run's states as the graph's
  std::vector<int> parameterMap_;  // the run's parameters as the graph's
  std::vector<float> parameters_;  // the graph's parameters as a moment has them (kept between frames)
  engine::Ref<engine::SceneObject> figure_;
  std::array<engine::Ref<engine::Transform>, engine::kHumanBoneCount> bones_;
  std::array<glm::quat, engine::kHumanBoneCount> rest_;
  glm::vec3 restHips_{0.0f};
  struct Part {
    engine::Ref<engine::MeshRenderer> renderer;
    glm::vec3 color;
  };
  std::vector<Part> parts_;
  float alpha_ = -1.0f;
};
