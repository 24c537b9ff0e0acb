// The end of a level: the player entering its trigger volume clears the level, once.
#pragma once

#include "engine/core/Component.h"

class FinishPoint : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};
