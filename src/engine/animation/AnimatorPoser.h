// Puts the animator on its object into a chosen state before the first frame: a state, the
// point of it to start from, a few float parameters, and whether to hold that pose. For figures
// that stand in a scene doing one thing (display scenes, a crowd, a pose check).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class AnimatorPoser : public Component {
 public:
  struct FloatValue {
    std::string name;
    float value = 0.0f;
    void Describe(Fields& f);
  };

  std::string state;
  float normalizedTime = 0.0f;
  std::vector<FloatValue> floats;
  bool hold = false;  // freeze the pose at normalizedTime

  void Describe(Fields& f) override;
  void OnStart() override;
};

}  // namespace engine
