// The clip player: plays named clips of property curves (a transform value of the object or a
// child, or a float field of a component) and events on one object. Hazards, props and dialogs
// use it; the character uses the Animator.
//
// Play(name) stops the other clips and starts that one from its start (a clip already playing
// carries on). Wrap modes: Once plays to the end, leaves the object at its last frame and stops;
// Loop repeats; PingPong goes back and forth; ClampForever holds the last frame and counts as
// playing. A clip's own wrap mode wins over the player's unless it is Default; Default on both
// means Loop for a looping clip and Once otherwise. Events of the clip are called on the
// components of this object when their time is passed.
//
// In scene files: {"type": "Animation", "clip": "Swing", "playAutomatically": true,
//   "clips": [{"name": "Swing", "length": 2, "loop": true,
//              "properties": [{"path": "Blade", "property": "localEulerAngles.z",
//                              "curve": {"keys": [[0, -60], [1, 60], [2, -60]]}}],
//              "events": [{"time": 1, "function": "PlaySwishSound"}]}],
//   "library": "props"}     // more clips from assets/animation/props.clips.json
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"

namespace engine {

class PropertyWriter;

class Animation : public Component {
 public:
  // The play state of one clip.
  struct State {
    const AnimationClip* clip = nullptr;
    std::string name;
    float time = 0;  // seconds, unbounded for Loop and PingPong
    float speed = 1;
    AnimationClip::Wrap wrapMode = AnimationClip::Wrap::Default;
    bool playing = false;
    bool fresh = false;
    float length() const { return clip ? clip->length : 0.0f; }
    float normalizedTime() const { return clip ? time / clip->length : 0.0f; }
  };

  Animation();
  ~Animation() override;

  // Tuned fields.
  std::string clip;  // the default clip
  std::vector<AnimationClip> clips;
  std::string library;
  bool playAutomatically = true;
  AnimationClip::Wrap wrapMode = AnimationClip::Wrap::Default;
  float speed = 1.0f;
  bool animatePhysics = false;  // advance in the physics step instead of the frame
  bool unscaledTime = false;    // advance in unscaled time (dialogs while paused)

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  bool Play();  // the default clip
  bool Play(const std::string& name);
  void Stop();
  void Stop(const std::string& name);
  bool IsPlaying(const std::string& name) const;
  bool isPlaying() const;
  State* GetState(const std::string& name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }

  // Writes the clips' values at their current times without advancing.
  void Sample();
  // Advances the playing clips by dt seconds and writes them. The animation system calls it.
  void Advance(float dt);

 private:
  void BuildStates();
  AnimationClip::Wrap WrapOf(const State& s) const;

  std::shared_ptr<const ClipLibrary> libraryClips_;
  std::vector<State> states_;
  std::unique_ptr<PropertyWriter> writer_;
  bool registered_ = false;
};

}  // namespace engine
