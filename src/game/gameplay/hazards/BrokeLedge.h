// A ledge that gives way: when the character lands on it (a collision with "Player") it starts to
// shake, and breakTime seconds later (slowed by slow motion) it is replaced by a copy of
// fracturedLedgeTemplate, whose pieces fall, and takes itself out of play until the rewind
// controller destroys it. While shaking it jitters every renderer it has.
//
// Its rewind state is its phase, broken included (kBroken, since MARKED_TO_DESTROY is the
// no-state value), and its detail the time it has shaken: a rewind to before the break brings it
// back, one that ends after the break leaves it broken beside its broken copy, and one that ends
// while it shakes lets it give way when it did. The character landing on it while a rewind plays
// the past back does not set it shaking; a landing under way at the moment a rewind ends on does.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/gameplay/hazards/EBrokeLedgeState.h"
#include "game/timecontrol/CharacterStays.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class MeshRenderer;
class SceneObject;
}  // namespace engine

class BrokeLedge : public TimeRewindable {
 public:
  float breakTime = 1.0f;  // seconds
  float breakCounter = 0.0f;
  engine::Ref<engine::SceneObject> fracturedLedgeTemplate;
  EBrokeLedgeState currentState = EBrokeLedgeState::IDLE;

  // The rewind state of a ledge that has broken.
  static constexpr int kBroken = 2;

  int GetState() override;
  void RestoreState(int state) override;
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnDisable() override { standing_.Clear(); }

 private:
  void Break();
  void Shake(bool on);

  struct Shaken {
    engine::Ref<engine::MeshRenderer> renderer;
    glm::vec3 center{0.0f};
  };
  std::vector<Shaken> renderers_;
  CharacterStays standing_;  // the character on it
  uint32_t random_ = 0x1B873593u;
};
