// A hint written for keys and sticks, said another way on a touch screen: on its object's Text,
// m_TouchText takes the place of the text once the touch controls are on (a phone, --touch).
#pragma once

#include <string>

#include "engine/core/Component.h"

class TouchWording : public engine::Component {
 public:
  std::string m_TouchText;

  void OnCreate() override;
  void Describe(engine::Fields& f) override;
};
