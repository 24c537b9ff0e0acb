// The character's animation wrapper: how the character system and every ability talk to the
// animator on the character object. It names the five float parameters locomotion drives,
// cross-fades states in fixed time, tells whether a state has played to its end (90 % of it),
// writes damped parameters with the physics step as elapsed time, and blends up to four layers
// in and out at a set rate every physics step.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace Varnhal::ThirdPersonSystem {

class AnimatorManager : public engine::Component {
 public:
  static constexpr int BaseLayerIndex = 0;
  static constexpr int UpperLayerIndex = 1;
  static constexpr int RightArm = 2;
  static constexpr int LeftArm = 3;
  static constexpr int LayersCount = 4;

  float m_TransitionDuration = 0.1f;
  std::string m_ForwardAnimatorParameter = "Forward";
  std::string m_TurnAnimatorParameter = "Turn";
  std::string m_VerticalAnimatorParameter = "Vertical";
  std::string m_HorizontalAnimatorParameter = "Horizontal";
  std::string m_AnimationMultiplierParameter = "Animation Multiplier";
  engine::Animator* m_Animator = nullptr;  // on this object
  int m_MaxAnimatorLayers = 1;
  float layerWeight[LayersCount] = {0, 0, 0, 0};
  float layerVelocity[LayersCount] = {0, 0, 0, 0};

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnPhysicsStep() override;

  void SetAnimatorState(const std::string& newState);
  void SetAnimatorState(const std::string& newState, float transitionDuration, int layer);
  void DisableLayer(const std::string& newState, float transitionDuration, int layer);

  void SetFloatParameter(const std::string& parameter, float value, float dampTime);
  void SetFloatParameter(const std::string& parameter, float value);

  void SetForwardParameter(float value);
  void SetForwardParameter(float value, float dampTime);
  float GetForwardParameter() const;
  void SetHorizontalParameter(float value);
  void SetHorizontalParameter(float value, float dampTime);
  float GetHorizontalParameter() const;
  void SetVerticallParameter(float value);
  void SetVerticallParameter(float value, float dampTime);
  float GetVerticallParameter() const;
  void SetTurnParameter(float turn, float dampTime);
  void SetTurnParameter(float turn);
  void SetAnimationMultiplierParameter(float value);
  void SetAnimationMultiplierParameter(float value, float dampTime);
  float GetAnimationMultiplierParameter() const;

  bool IsPlayingState(const std::string& state, int layer) const;
  bool HasFinishedAnimation(const std::string& state) const;
  bool HasFinishedAnimation(const std::string& state, int layer, bool includeLoop) const;
  float GetNormalizedTime(int layer, bool loop) const;

 private:
  bool LayerInRange(int layer, const char* what) const;
  float GetParameter(const std::string& name) const;
};

}  // namespace Varnhal::ThirdPersonSystem
