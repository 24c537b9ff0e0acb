/*
 * Turns the frames of a run into figures of foot slide. Attach picks the player and its animator,
 * Sample runs once after each frame and measures how far a foot has moved from where it came down,
 * and Worst and Report sum up. A plant carries over from frame to frame until the foot lifts or
 * the measuring is broken off, while the figures gather per clip over every run attached.
 */
#include "support/FigureMeter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/MeshRenderer.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/Globals.h"

namespace testing_support {

namespace figure_meter {
using engine::HumanBone;
constexpr const char* kContact[2] = {"LeftFootContact", "RightFootContact"};
constexpr HumanBone kFoot[2] = {HumanBone::LeftFoot, HumanBone::RightFoot};
constexpr const char* kFootName[2] = {"left foot", "right foot"};
// A plant counts once the clips have the foot fully down: coming in or lifting, it is on its way.
constexpr float kFullyDown = 0.99f;

// As the renderer draws it: the bone's own transform, which the animator poses each frame.
glm::vec3 Drawn(const engine::Transform& t, const glm::vec3& local) {
  return glm::vec3(t.localToWorldMatrix() * glm::vec4(local, 1.0f));
}
}  // namespace figure_meter

using namespace figure_meter;

// Both pointers are borrowed from the scene, so they are good only while it lives. A scene without
// a player leaves them null, and Sample then measures nothing.
void FigureMeter::Attach(engine::Scene& scene, const std::string& run) {
  run_ = run;
  player_ = scene.FindWithTag("Player");
  animator_ = player_ ? player_->GetComponent<engine::Animator>() : nullptr;
  frame_ = 0;
  plants_ = {};
}

// Only a strictly larger value replaces the worst, so a tie keeps the place where it was first
// seen and a drift of 0 records no place.
void FigureMeter::Note(float value, float& worst, std::string& at, const std::string& what) const {
  if (value <= worst) return;
  worst = value;
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%s frame %d: %s", run_.c_str(), frame_, what.c_str());
  at = buffer;
}

void FigureMeter::Sample() {
  ++frame_;
  // Plants are dropped here so that movement during a rewind or with the animator off isn't taken
  // for sliding; the next foot down starts a new one. The frame is counted all the same.
  if (!player_ || !animator_ || !animator_->isActiveAndEnabled() || Globals::s_Rewinding) {
    plants_ = {};
    return;
  }
  std::vector<engine::Animator::ClipInfo> clips;
  animator_->GetCurrentClips(0, clips);
  const auto heaviest =
      std::max_element(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a.weight < b.weight; });
  if (heaviest == clips.end()) return;
  // This makes the entry even when no foot is down, so a clip without plants still gets its line
  // in the report.
  Figures& figures = clips_[heaviest->clip->name];
  char when[80];
  std::snprintf(when, sizeof when, "%s at %.2f s", heaviest->clip->name.c_str(), heaviest->time);

  const auto* system = player_->GetComponent<Varnhal::ThirdPersonSystem::ThirdPersonSystem>();
  for (int side = 0; side < 2; ++side) {
    Plant& plant = plants_[side];
    const bool down = system && system->IsGrounded && animator_->HasParameter(kContact[side]) &&
                      animator_->GetFloat(kContact[side]) >= kFullyDown;
    if (!down) {
      plant.on = false;
      continue;
    }
    const engine::Transform* bone = animator_->GetBoneTransform(kFoot[side]);
    const auto* mesh = bone->object().GetComponent<engine::MeshRenderer>();
    const glm::vec3 foot = Drawn(*bone, mesh ? mesh->center : glm::vec3(0.0f));
    // The first frame down fixes both the ground and the starting point. Holding the point in the
    // ground's own frame keeps a foot riding a moving platform from counting as a slide; without a
    // ground it is held in world space.
    if (!plant.on) {
      plant.on = true;
      plant.ground = system->GroundHitInfo.transform.get();
      plant.start = plant.ground ? plant.ground->InverseTransformPoint(foot) : foot;
      ++figures.plants;
    }
    const glm::vec3 now = plant.ground ? plant.ground->InverseTransformPoint(foot) : foot;
    // Measured from the start of the plant, not from the last frame, so that slow creep adds up: 1
    // cm a frame in one direction reads 3 cm after three. If the heaviest clip changes during a
    // plant, the later drift goes to the new clip, though the plant was counted for the old one.
    const float moved = glm::length(now - plant.start);
    Note(moved, figures.drift, figures.driftAt,
         std::string(kFootName[side]) + " moved " + std::to_string(moved) + " m, " + when);
  }
}

FigureMeter::Figures FigureMeter::Worst() const {
  Figures w;
  for (const auto& [name, f] : clips_) {
    if (f.drift > w.drift) w.drift = f.drift, w.driftAt = f.driftAt;
    w.plants += f.plants;
  }
  return w;
}

std::string FigureMeter::Report() const {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "%-22s %8s %6s\n", "clip", "drift", "plants");
  out += line;
  for (const auto& [name, f] : clips_) {
    std::snprintf(line, sizeof line, "%-22s %6.1fcm %6d\n", name.c_str(), f.drift * 100, f.plants);
    out += line;
  }
  return out;
}

}  // namespace testing_support
