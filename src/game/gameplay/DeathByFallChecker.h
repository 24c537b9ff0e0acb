// A trigger volume kept in levels under deadly drops. The fall ability itself decides a deadly
// fall; this volume only marks the place and does nothing on entry.
#pragma once

#include "engine/core/Component.h"

class DeathByFallChecker : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider&) override {}
};
