// A level button of the level selection: it opens level levelID, and it is locked, greyed to half
// brightness and not pressable, until the level before it has been cleared (its "LEVEL_" key
// exists). The tutorial (0) and the first level (1) are always open.
#pragma once

#include "engine/core/Component.h"

class LevelElement : public engine::Component {
 public:
  int levelID = 1;

  // Whether the button of a level can be pressed with the progress stored now.
  static bool IsUnlocked(int levelID);

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
};
