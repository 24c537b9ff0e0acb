#include "game/gameplay/CollectibleTracker.h"

#include <bit>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/LevelNames.h"
#include "game/gameplay/Collectible.h"

ENGINE_REGISTER_COMPONENT(CollectibleTracker);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
int CollectibleBit(int number) {
  return number >= 1 && number <= CollectibleTracker::kPerLevel ? 1 << (number - 1) : 0;
}

// The attempt's bits, when they are this scene's: a scene that never started an attempt has none.
int& AttemptBitsOfThisScene() {
  const std::string& scene = engine::SceneManager::ActiveSceneName();
  if (Globals::s_CollectiblesScene != scene) {
    Globals::s_CollectiblesScene = scene;
    Globals::s_CollectiblesTaken = 0;
  }
  return Globals::s_CollectiblesTaken;
}
}  // namespace

std::string CollectibleTracker::Key(int level) { return "COLLECTIBLES_" + std::to_string(level); }

int CollectibleTracker::Saved(int level) {
  if (level < 1) return 0;
  return engine::Preferences::GetInt(Key(level), 0) & kAllBits;
}

int CollectibleTracker::Count(int bits) { return std::popcount(static_cast<unsigned>(bits & kAllBits)); }

bool CollectibleTracker::FoundInAClear(int number) {
  return (Saved(LevelNames::ActiveLevel()) & CollectibleBit(number)) != 0;
}
bool CollectibleTracker::TakenInThisAttempt(int number) {
  return (AttemptBitsOfThisScene() & CollectibleBit(number)) != 0;
}
int CollectibleTracker::TakenBits() { return AttemptBitsOfThisScene(); }
void CollectibleTracker::Take(int number) { AttemptBitsOfThisScene() |= CollectibleBit(number); }
void CollectibleTracker::Untake(int number) { AttemptBitsOfThisScene() &= ~CollectibleBit(number); }

void CollectibleTracker::OnCreate() {
  // Before the collectibles look at the attempt (they do at their start step). A revive reloads
  // the level in the middle of an attempt; any other load of it begins one.
  if (!Globals::pendingRevive || Globals::s_CollectiblesScene != engine::SceneManager::ActiveSceneName()) {
    Globals::s_CollectiblesScene = engine::SceneManager::ActiveSceneName();
    Globals::s_CollectiblesTaken = 0;
  }
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_LEVEL_CLEARED,
      Bound(this, [](CollectibleTracker& t, engine::SceneObject*, const EventParam&) { t.OnLevelCleared(); }));
}

void CollectibleTracker::OnStart() {
  present_ = 0;
  for (const Collectible* c : scene().FindObjectsOfType<Collectible>(true)) present_ |= CollectibleBit(c->m_Number);
}

CollectibleTracker::Tally CollectibleTracker::CurrentTally() const {
  if (cleared_) return tally_;
  const int before = Saved(LevelNames::ActiveLevel());
  const int taken = TakenBits();
  return {present_, Count(present_), before | taken, taken & ~before};
}

void CollectibleTracker::OnLevelCleared() {
  if (cleared_) return;
  const int level = LevelNames::ActiveLevel();
  tally_ = CurrentTally();
  cleared_ = true;
  // Only a level's own progress is kept: a gym or a lab opened by name counts nothing.
  if (level < 1 || tally_.fresh == 0) return;
  engine::Preferences::SetInt(Key(level), tally_.found);
  engine::Preferences::Save();
  engine::Log::Info("collectibles of level " + std::to_string(level) + ": " + std::to_string(Count(tally_.found)) +
                    " of " + std::to_string(kPerLevel) + " found");
}
