// The level's opening camera tour. The game controller starts it when a level is first
// visited and stops it when it reports that it has finished.
#pragma once

#include "engine/core/Component.h"

class LevelOverview : public engine::Component {
 public:
  void Initalize();
  void Stop();
  bool isRunning() const { return running_; }

  void Describe(engine::Fields& f) override;

 private:
  bool running_ = false;
};
