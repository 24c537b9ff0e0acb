// A collectable that adds seconds to the level clock: the number written on its 3D text is the
// number of seconds it gives (an empty text is given the number of m_ExtraTime). The character (the object tagged
// "Player", which carries the clock) collects it by entering its trigger; anything else, and anything during a rewind,
// is ignored. Collected, it plays the pickup sound, adds its time, hides and hands itself to the rewind controller: a
// rewind to before the pickup brings it back (and the clock without the bonus); otherwise the controller destroys it
// once no rewind can reach back to it.
//
// A rewindable object whose state is 1 while it is shown, else DESTRUCTION_STATE (nothing to
// restore). An entry under way at the moment a rewind ends on collects it as it did then
// (CharacterStays).
#pragma once

#include "engine/core/Object.h"
#include "game/timecontrol/CharacterStays.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class SceneObject;
class TextMesh3D;
}  // namespace engine

class ExtraTimePickup : public TimeRewindable {
 public:
  // Seconds given; taken from m_TextData at creation (the file's value stays when there is no text
  // or an empty one).
  int m_ExtraTime = 0;
  engine::Ref<engine::TextMesh3D> m_TextData;

  int GetState() override;
  void RestoreState(int state) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override { stays_.Clear(); }

 private:
  void Collect(engine::SceneObject& by);

  CharacterStays stays_;
  engine::Ref<engine::SceneObject> character_;  // the last to come in, while time ran or not
};
