// How a medal looks wherever it is shown (the level-cleared screen, the level selection): its
// colour, and its one-letter mark.
#pragma once

#include <glm/glm.hpp>

#include "game/race/LevelMedals.h"

struct MedalLook {
  static glm::vec4 Color(EMedal medal) {
    switch (medal) {
      case EMedal::GOLD: return {1.0f, 0.78f, 0.22f, 1.0f};
      case EMedal::SILVER: return {0.8f, 0.84f, 0.9f, 1.0f};
      case EMedal::BRONZE: return {0.84f, 0.52f, 0.28f, 1.0f};
      case EMedal::NONE: break;
    }
    return {0.36f, 0.4f, 0.48f, 1.0f};
  }
  static const char* Letter(EMedal medal) {
    switch (medal) {
      case EMedal::GOLD: return "G";
      case EMedal::SILVER: return "S";
      case EMedal::BRONZE: return "B";
      case EMedal::NONE: break;
    }
    return "";
  }
};
