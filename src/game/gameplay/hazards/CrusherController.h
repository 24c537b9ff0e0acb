// The trigger volume that arms a crusher: the character ("Player") entering it starts the slam of
// an idle crusher. The character passing back through it while a rewind plays arms nothing (the
// crusher's samples say what it did); an entry under way at the moment a rewind ends on arms it as
// it did then (CharacterStays).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/timecontrol/CharacterStays.h"

class Crusher;

class CrusherController : public engine::Component {
 public:
  engine::Ref<Crusher> crusher;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override { stays_.Clear(); }

 private:
  void Arm();

  CharacterStays stays_;
};
