// A level button of the level selection: it opens level levelID, and it is locked, greyed to half
// brightness and not pressable, until the level before it has been cleared (its "LEVEL_" key
// exists). The tutorial (0) and the first level (1) are always open. A level whose scene the game
// does not ship yet stays locked too, rather than leave the player on the loading screen.
// m_LockIcon (optional) shows on a locked button only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class LevelElement : public engine::Component {
 public:
  int levelID = 1;
  engine::Ref<engine::SceneObject> m_LockIcon;

  // Whether the button of a level can be pressed with the progress stored now.
  static bool IsUnlocked(int levelID);
  // The scene a level button opens ("tutorial_level", "level_N").
  static std::string SceneOf(int levelID);

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
};
