// The trigger volume that arms a crusher: the character ("Player") entering it starts the slam of
// an idle crusher, except while a rewind plays the crusher back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Crusher;

class CrusherController : public engine::Component {
 public:
  engine::Ref<Crusher> crusher;

  void Describe(engine::Fields& f) override;
  void OnTriggerEnter(engine::Collider& other) override;
};
