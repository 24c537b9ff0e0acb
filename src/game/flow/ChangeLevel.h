// A button's scene change: loads the named scene (from the start of the next frame).
#pragma once

#include <string>

#include "engine/core/Component.h"

class ChangeLevel : public engine::Component {
 public:
  void LoadScene(const std::string& name);

  void Describe(engine::Fields& f) override;
};
