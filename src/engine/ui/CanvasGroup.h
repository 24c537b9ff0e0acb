// Settings shared by a canvas element and everything below it: an alpha that multiplies theirs
// (fading a dialog in and out), whether their widgets can be used, and whether they catch pointer
// events at all. Groups nest: alphas multiply, and any group that says no wins.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined effect of the groups on an object and its parents.
  struct Effect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Effect EffectOn(const SceneObject& object);

  void Describe(Fields& f) override;
};

}  // namespace engine
