/*
 * Puts the mutable shared state back to its starting values, and registers that as a process
 * reset.
 */
#include "game/events/Globals.h"

#include "engine/core/ProcessState.h"
#include "engine/core/Transform.h"

// These values repeat the initializers in Globals.h; change both together, or a reset will differ
// from a fresh start.
void Globals::ResetAll() {
  timeSlowScale = 1.0f;
  nextSceneName = "";
  revivePosition = glm::vec3(0.0f);
  pendingRevive = false;
  remainingTime = 0.0f;
  s_LevelOverviewDone = false;
  s_LevelOverviewScene.clear();
  s_ToursSeen.clear();
  s_Rewinding = false;
  s_UpdateCheckRange = 50.0f;
  s_CharacterTransform.reset();
  s_IsTutorialActive = false;
  currentLevelIndex = 1;
  gClearTime = 70.0f;
  gDamages = 6;
  gRewindUsage = 2;
  gTimeSaved = 10.0f;
  s_IsCameraGuideActive = false;
  s_CollectiblesTaken = 0;
  s_CollectiblesScene.clear();
}

ENGINE_REGISTER_PROCESS_RESET("Globals", [] { Globals::ResetAll(); })
