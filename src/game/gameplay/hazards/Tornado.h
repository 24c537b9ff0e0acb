// A tornado: three swirling layers (the first three mesh renderers of its hierarchy, each with
// its own material) whose "_NoiseSpeed" runs backwards while time is rewound. Only its pose
// rewinds. With fewer than three layers it swirls those it has.
#pragma once

#include <array>

#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class Material;
}

class Tornado : public TimeRewindable {
 public:
  static constexpr int kLayers = 3;
  std::array<engine::Material*, kLayers> allLayers{};
  std::array<float, kLayers> noiseSpeeds{};

  void OnStateChanged(EControllerState newState) override;

  void OnCreate() override;
};
