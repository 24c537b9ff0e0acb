// One of a level's three hidden collectibles: a golden gem off the main way, reached by a move the
// level teaches. The character (the object tagged "Player") takes it by entering its trigger;
// anything else, and anything during a rewind, is ignored. Taken, it plays its chime, hides its
// look, publishes COLLECTIBLE_FOUND with its number and counts in the attempt (CollectibleTracker),
// which a clear of the level saves. A rewind to before the take brings it back and takes it out of
// the attempt again. One found in an earlier clear shows as glass: taking it again counts nothing
// new.
//
// A rewindable object whose state is 1 while it waits to be taken, else 0.
#pragma once

#include "engine/core/Object.h"
#include "game/timecontrol/TimeRewindable.h"

class Collectible : public TimeRewindable {
 public:
  // Which of the level's collectibles it is, 1 to 3: its place in the level's saved progress.
  int m_Number = 1;
  engine::Ref<engine::SceneObject> m_Look;       // shown while it waits to be found for the first time
  engine::Ref<engine::SceneObject> m_FoundLook;  // shown instead once a clear has counted it
  engine::Ref<engine::AudioSource> m_Chime;

  bool taken() const { return taken_; }
  // Found in a clear of this level before the level was loaded.
  bool foundBefore() const { return foundBefore_; }

  int GetState() override;
  void RestoreState(int state) override;
  // The chime is a one-shot: a rewind neither holds nor replays it.
  void HandleSounds(EControllerState) override {}

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Show(bool waiting);

  bool taken_ = false;
  bool foundBefore_ = false;
};
