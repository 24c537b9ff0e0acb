// The relay at the end of a dialog's pop-in animation: the clip's last event calls
// OnAnimationEnd, which tells the bus (ON_ANIMATION_END), so the dialog's logic can go on.
#pragma once

#include "engine/core/Component.h"

class ScaleDown : public engine::Component {
 public:
  void OnAnimationEnd();

  void Describe(engine::Fields& f) override;
};
