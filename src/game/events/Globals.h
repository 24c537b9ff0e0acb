// Process-wide shared state that outlives scene loads: the hand-over between scenes (restart,
// revive, next scene), the rewind and slow-motion flags, the level statistics, and the names of
// four preference keys. Nothing here is persisted.
#pragma once

#include <set>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {
class Transform;
}

struct Globals {
  static inline float timeSlowScale = 1.0f;
  static inline std::string nextSceneName = "";
  static inline glm::vec3 revivePosition{0.0f};
  static inline bool pendingRevive = false;
  static inline float remainingTime = 0.0f;
  static inline bool s_LevelOverviewDone = false;
  // The level s_LevelOverviewDone speaks of; empty when it was set before any level started
  // (--skip-overview), in which case it is about the first level that starts.
  static inline std::string s_LevelOverviewScene = "";
  // Every level whose camera tour the player has seen in this run of the game: each level shows
  // its own tour the first time it is played, however the player came to it.
  static inline std::set<std::string> s_ToursSeen;
  static inline bool s_Rewinding = false;
  static inline float s_UpdateCheckRange = 50.0f;
  static inline engine::Ref<engine::Transform> s_CharacterTransform;
  static inline bool s_IsTutorialActive = false;
  static inline int currentLevelIndex = 1;
  static inline float gClearTime = 70.0f;
  static inline int gDamages = 6;
  static inline int gRewindUsage = 2;
  static inline float gTimeSaved = 10.0f;
  static inline bool s_IsCameraGuideActive = false;
  // The collectibles taken in the attempt at the level s_CollectiblesScene (a bit each), carried
  // over a revive's reload (CollectibleTracker).
  static inline int s_CollectiblesTaken = 0;
  static inline std::string s_CollectiblesScene = "";

  static inline const std::string MUSIC_TOGGLE = "MUSIC_TOGGLE";
  static inline const std::string SFX_TOGGLE = "SFX_TOGGLE";
  static inline const std::string TIME_REWIND_ENABLED = "TIME_REWIND_ENABLED";
  static inline const std::string DOUBLE_JUMP_ENABLED = "DOUBLE_JUMP_ENABLED";

  // Back to the values of a fresh start of the game (tests).
  static void ResetAll();
};
