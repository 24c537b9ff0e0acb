// Falling: takes over when the character is airborne and moving down. It measures the drop from
// where the fall began. A landing from less than m_HeightToHardLand hands control straight back;
// a longer one plays the hard landing (moved by its root motion) and ends with it. While still in
// the air, a drop of m_HeightToDie or more, or a height at or below the level's water line,
// publishes EVENT_DEATH_IMPACT every physics step until the death handling stops the character.
#pragma once

#include <string>

#include "game/character/ThirdPersonAbility.h"

namespace Varnhal::ThirdPersonSystem {

class FallAbility : public ThirdPersonAbility {
 public:
  float m_HeightToHardLand = 6.0f;  // metres of drop
  std::string m_HardLandState = "Air.Hard Landing";
  float m_HeightToDie = 15.0f;  // metres of drop
  float m_WaterLevel = 10.0f;   // world height
  float initialHeight = 0.0f;   // world height where the fall began

  // A freshly added ability: enter state "Air.Falling", 0.3 s cross-fade, ends with its
  // animation, no root motion, no button needed.
  FallAbility();

  bool TryEnterAbility() override;
  void OnEnterAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;
  // The height the fall began at (memo 0, centimetres above the root) and whether it lands hard.
  void RecordMove(MoveRecord& record) const override;
  bool ResumeAfterRewind(const RewoundMove& move) override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem
