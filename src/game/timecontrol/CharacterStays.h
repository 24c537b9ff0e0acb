// The character's stays in a trigger volume or against a body, for what reacts to the character
// coming and going (a pickup, a trap's plate, a shooter's range, a hazard it touches). While time
// runs forward every entry and leave of the character ("Player") is kept on the physics clock;
// while a rewind plays the past back they only keep count of what physics has inside, and the
// owner does nothing about them.
//
// When a rewind ends on a moment, the stays begun after it are undone and the rest move onto the
// clock played on from there, and Resume says what the character does there. Physics reports an
// entry or a leave a step after the poses meet, so one that was under way at that moment falls
// due now (Entering, Leaving): without this, an entry physics reported while the rewind played
// would be lost, and a pickup reached a step after that moment would never be collected.
// FollowRewinds waits for physics to have seen the restored poses (the rewind ends a little
// further back than its last frame showed) before it resumes, what physics reports meanwhile only
// counted.
#pragma once

#include <functional>
#include <vector>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

class CharacterStays {
 public:
  enum class Then { Outside, Inside, Entering, Leaving };

  // An entry or a leave of `other` as physics reports it: true when it is the character's and time
  // runs forward, for the owner to act on. Entering again without a leave starts a new stay; the
  // entry physics reports for a stay a rewind resumed is that stay's.
  bool Enter(const engine::SceneObject& other);
  bool Leave(const engine::SceneObject& other);
  // The owner went out of play (deactivated): physics reports it no leave.
  void Clear() {
    touching_ = 0;
    resuming_ = false;
  }
  // The rewind ended on `reached`, a moment of the physics clock, and the clock played on from
  // there at `releasedAt`.
  Then Resume(double reached, double releasedAt);

  // Each time a rewind ends while `owner`'s object is in play: `atOnce` with the moment it ended on
  // (the physics clock of its sample) and the physics clock now; then, once physics has seen the
  // restored poses, these stays resumed and `settled` with what the character does there.
  void FollowRewinds(engine::Component& owner, std::function<void(double reached, double releasedAt)> atOnce,
                     std::function<void(Then)> settled);
  // A rewind has ended and the stays wait to be resumed.
  bool resuming() const { return resuming_; }

  bool inside() const;
  // The physics clock the stay under way began at, on the clock played on (0 without one).
  double enteredAt() const;

 private:
  struct Stay {
    double in = 0;
    double out = 0;  // infinity while under way
  };
  std::vector<Stay> stays_;  // the last few, oldest first
  int touching_ = 0;         // the character's colliders physics has inside
  bool resumed_ = false;     // the stay under way was resumed by a rewind
  bool resuming_ = false;
};
