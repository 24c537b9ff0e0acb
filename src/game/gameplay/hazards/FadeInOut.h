// The relay in the fade that ends a skipped camera tour: at the darkest point of the fade the
// clip calls OnFadeOut, which tells the bus (ON_FADE_OUT) so the game controller starts play.
#pragma once

#include "engine/core/Component.h"

class FadeInOut : public engine::Component {
 public:
  void OnFadeOut();

  void Describe(engine::Fields& f) override;
};
