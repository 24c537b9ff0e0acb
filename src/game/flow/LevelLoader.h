// The loading scene's loader: before its first frame it starts loading the scene named in
// Globals::nextSceneName in the background; that scene replaces the loading scene when ready.
#pragma once

#include "engine/core/Component.h"

class LevelLoader : public engine::Component {
 public:
  void OnStart() override;
};
