// The level selection as the game ships it: the tutorial and the eight levels, each once, each
// button opening a scene the game has, locked until the level before it is cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/character/input/MobileInputController.h"
#include "game/flow/LevelCollectibles.h"
#include "game/flow/LevelElement.h"
#include "game/flow/TouchWording.h"
#include "game/gameplay/CollectibleTracker.h"
#include "support/TestWorld.h"

namespace {

TEST(LevelSelectionTest, ListsTheTutorialAndTheEightLevelsEachOnceLockedByProgress) {
  testing_support::TestWorld world;
  std::string unbuilt;
  for (int id = 0; id <= 8; ++id)
    if (!engine::SceneFile::SceneExists(LevelElement::SceneOf(id))) unbuilt += " " + LevelElement::SceneOf(id);

  // Progress from nothing cleared to all eight levels cleared: the tutorial and level 1 are
  // always open, every other level once the one before it is cleared.
  for (int cleared = 0; cleared <= 8; ++cleared) {
    SCOPED_TRACE("levels cleared: " + std::to_string(cleared));
    engine::Preferences::DeleteAll();
    for (int level = 1; level <= cleared; ++level) engine::Preferences::SetInt("LEVEL_" + std::to_string(level), 1);
    world.LoadScene("LevelSelection");
    world.Step(2);
    std::map<int, int> ids;  // level id -> buttons opening it
    for (LevelElement* e : world.scene().FindObjectsOfType<LevelElement>(true)) {
      ++ids[e->levelID];
      const bool ships = engine::SceneFile::SceneExists(LevelElement::SceneOf(e->levelID));
      auto* button = e->GetComponent<engine::Button>();
      ASSERT_NE(button, nullptr) << e->object().name();
      EXPECT_EQ(button->IsInteractable(), ships && e->levelID <= cleared + 1) << e->object().name();
      // The number on its badge is the level it opens.
      for (engine::Text* t : e->object().GetComponentsInChildren<engine::Text>(true))
        if (t->object().name() == "Number" && e->levelID > 0) {
          EXPECT_EQ(t->text, std::to_string(e->levelID)) << e->object().name();
        }
    }
    std::map<int, int> want;
    for (int id = 0; id <= 8; ++id) want[id] = 1;
    EXPECT_EQ(ids, want) << "the tutorial (0) and levels 1 to 8, each once";
  }
  EXPECT_EQ(unbuilt, "") << "scenes the level selection opens that the game does not ship";
}

// Each level's button lights the gems its clears saved, by their bits (level N saved with the
// pattern N % 8, so every pattern shows once), and a locked level shows none.
TEST(LevelSelectionTest, EachLevelsButtonLightsTheCollectiblesItsClearsSaved) {
  testing_support::TestWorld world;
  engine::Preferences::DeleteAll();
  for (int level = 1; level <= 8; ++level) engine::Preferences::SetInt(CollectibleTracker::Key(level), level % 8);
  for (int level = 1; level <= 5; ++level) engine::Preferences::SetInt("LEVEL_" + std::to_string(level), 1);
  world.LoadScene("LevelSelection");
  world.Step(2);
  std::map<int, int> widgets;  // level id -> gem widgets shown for it
  for (LevelCollectibles* c : world.scene().FindObjectsOfType<LevelCollectibles>(true)) {
    SCOPED_TRACE("level " + std::to_string(c->levelID));
    const bool open = LevelElement::IsUnlocked(c->levelID);
    EXPECT_EQ(c->object().activeInHierarchy(), open);
    if (!open) continue;
    ++widgets[c->levelID];
    ASSERT_EQ(c->m_Gems.size(), static_cast<size_t>(CollectibleTracker::kPerLevel));
    for (size_t i = 0; i < c->m_Gems.size(); ++i) {
      ASSERT_TRUE(c->m_Gems[i]);
      const bool lit = ((c->levelID % 8) >> i) & 1;
      EXPECT_EQ(c->m_Gems[i]->color, lit ? c->m_LitColor : c->m_DimColor) << "gem " << i + 1;
    }
  }
  EXPECT_EQ(widgets, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}))
      << "levels 1 to 6 open (the one after the last cleared too), each with its gems once";
}

// The hint under the list speaks of keys and sticks, and of taps and drags on a touch screen.
TEST(LevelSelectionTest, TheHintSpeaksOfWhatThePlayerHoldsKeysOrTouch) {
  using Varnhal::ThirdPersonSystem::MobileInputController;
  testing_support::TestWorld world;
  const bool before = MobileInputController::TouchControlsEnabled();
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "touch" : "keys");
    MobileInputController::SetTouchControlsEnabled(touch);
    world.LoadScene("LevelSelection");
    world.Step(1);
    auto hints = world.scene().FindObjectsOfType<TouchWording>(true);
    ASSERT_EQ(hints.size(), 1u);
    const std::string shown = hints[0]->GetComponent<engine::Text>()->text;
    EXPECT_EQ(shown.find("Tap") != std::string::npos, touch) << shown;
    EXPECT_EQ(shown.find("Enter") != std::string::npos, !touch) << shown;
  }
  MobileInputController::SetTouchControlsEnabled(before);
}

}  // namespace
