/*
 * Passes state changes, layer weights and parameters to the Animator on the same object, and
 * answers questions about the state being played. SetAnimatorState and DisableLayer give a layer
 * only a blend speed; OnPhysicsStep turns it into a weight, so weights move only while physics
 * steps run. The named parameter setters without a damp time use m_TransitionDuration, while the
 * two-argument SetFloatParameter writes undamped. Until OnCreate has found an Animator, setters do
 * nothing and queries return false or 0.
 */
#include "game/character/AnimatorManager.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::AnimatorManager);

void AnimatorManager::Describe(engine::Fields& f) {
  f("m_TransitionDuration", m_TransitionDuration);
  f("m_ForwardAnimatorParameter", m_ForwardAnimatorParameter);
  f("m_TurnAnimatorParameter", m_TurnAnimatorParameter);
  f("m_VerticalAnimatorParameter", m_VerticalAnimatorParameter);
  f("m_HorizontalAnimatorParameter", m_HorizontalAnimatorParameter);
  f("m_AnimationMultiplierParameter", m_AnimationMultiplierParameter);
  f.Require(m_TransitionDuration >= 0, "m_TransitionDuration", "must not be negative");
}

void AnimatorManager::OnCreate() {
  m_Animator = GetComponent<engine::Animator>();
  // The weight arrays hold LayersCount entries, so layers beyond that are left alone: an animator
  // with 6 layers gives 4 here, one with 2 gives 2.
  m_MaxAnimatorLayers =
      m_Animator ? static_cast<int>(engine::math::Clamp(static_cast<float>(m_Animator->layerCount()), 1, LayersCount))
                 : 1;
  // The bus never forgets a registration; the handler must outlive nothing it points to.
  engine::Ref<AnimatorManager> self(this);
  GlobalEvents::AddEvent(EventsRegister::EVENT_ENABLE_INPUT,
                         GameAction([self](engine::SceneObject*, const EventParam&) {
                           if (self) self->SetForwardParameter(0);
                         }));
}

void AnimatorManager::OnPhysicsStep() {
  if (!m_Animator) return;
  float dt = engine::Time::fixedDeltaTime();
  for (int i = 0; i < m_MaxAnimatorLayers; ++i) {
    // The speed stays set after the blend ends; the clamp is what holds the weight at 0 or 1. At
    // 10 per second and a step of 0.02 s the weight gains 0.2 a step and is full after five.
    layerWeight[i] = engine::math::Clamp01(layerWeight[i] + layerVelocity[i] * dt);
    // Written even when the speed is 0, so a weight set directly on the animator for one of these
    // layers is overwritten at the next step.
    m_Animator->SetLayerWeight(i, layerWeight[i]);
  }
}

// Guards the indexing of layerVelocity. On false the callers return without changing the layer or
// its state.
bool AnimatorManager::LayerInRange(int layer, const char* what) const {
  if (layer >= 0 && layer < LayersCount) return true;
  engine::Log::Error(std::string("AnimatorManager.") + what + ": layer " + std::to_string(layer) +
                     " is outside 0 to 3");
  return false;
}

namespace {
// Blending over no time reaches the target at the next step (rather than dividing by zero).
float Rate(float from, float to, float seconds) {
  if (seconds > 0) return (to - from) / seconds;
  return to >= from ? 1e9f : -1e9f;
}
}  // namespace

void AnimatorManager::SetAnimatorState(const std::string& newState) {
  SetAnimatorState(newState, m_TransitionDuration, BaseLayerIndex);
}

void AnimatorManager::SetAnimatorState(const std::string& newState, float transitionDuration, int layer) {
  if (!m_Animator || !LayerInRange(layer, "SetAnimatorState")) return;
  // Starts from the animator's present weight, so a layer already at 0.5 climbs at 5 per second
  // for a duration of 0.1 s, and one at 0 climbs at 10.
  layerVelocity[layer] = Rate(m_Animator->GetLayerWeight(layer), 1.0f, transitionDuration);
  // The same duration serves the cross-fade and the weight, so the pose and the layer arrive
  // together.
  m_Animator->CrossFadeInFixedTime(newState, transitionDuration, layer);
}

// Fades out whatever the layer is playing, whichever state name is passed; the state itself is not
// changed.
void AnimatorManager::DisableLayer(const std::string&, float transitionDuration, int layer) {
  if (!m_Animator || !LayerInRange(layer, "DisableLayer")) return;
  layerVelocity[layer] = Rate(m_Animator->GetLayerWeight(layer), 0.0f, transitionDuration);
}

// The elapsed time is one physics step, so the damping keeps its pace only if this is called once
// per step. Called from drawn frames, it would speed up or slow down with the frame rate.
void AnimatorManager::SetFloatParameter(const std::string& parameter, float value, float dampTime) {
  if (m_Animator) m_Animator->SetFloat(parameter, value, dampTime, engine::Time::fixedDeltaTime());
}

void AnimatorManager::SetFloatParameter(const std::string& parameter, float value) {
  if (m_Animator) m_Animator->SetFloat(parameter, value);
}

float AnimatorManager::GetParameter(const std::string& name) const {
  return m_Animator ? m_Animator->GetFloat(name) : 0.0f;
}

// The value is damped, so GetForwardParameter need not return it straight after this call.
void AnimatorManager::SetForwardParameter(float value) { SetForwardParameter(value, m_TransitionDuration); }
void AnimatorManager::SetForwardParameter(float value, float dampTime) {
  SetFloatParameter(m_ForwardAnimatorParameter, value, dampTime);
}
float AnimatorManager::GetForwardParameter() const { return GetParameter(m_ForwardAnimatorParameter); }

void AnimatorManager::SetHorizontalParameter(float value) { SetHorizontalParameter(value, m_TransitionDuration); }
void AnimatorManager::SetHorizontalParameter(float value, float dampTime) {
  SetFloatParameter(m_HorizontalAnimatorParameter, value, dampTime);
}
float AnimatorManager::GetHorizontalParameter() const { return GetParameter(m_HorizontalAnimatorParameter); }

void AnimatorManager::SetVerticallParameter(float value) { SetVerticallParameter(value, m_TransitionDuration); }
void AnimatorManager::SetVerticallParameter(float value, float dampTime) {
  SetFloatParameter(m_VerticalAnimatorParameter, value, dampTime);
}
float AnimatorManager::GetVerticallParameter() const { return GetParameter(m_VerticalAnimatorParameter); }

void AnimatorManager::SetTurnParameter(float turn, float dampTime) {
  SetFloatParameter(m_TurnAnimatorParameter, turn, dampTime);
}
void AnimatorManager::SetTurnParameter(float turn) { SetTurnParameter(turn, m_TransitionDuration); }

void AnimatorManager::SetAnimationMultiplierParameter(float value) {
  SetAnimationMultiplierParameter(value, m_TransitionDuration);
}
void AnimatorManager::SetAnimationMultiplierParameter(float value, float dampTime) {
  SetFloatParameter(m_AnimationMultiplierParameter, value, dampTime);
}
float AnimatorManager::GetAnimationMultiplierParameter() const { return GetParameter(m_AnimationMultiplierParameter); }

// The layer goes to the animator without a range check, so the caller must pass one that the
// animator has.
bool AnimatorManager::IsPlayingState(const std::string& state, int layer) const {
  return m_Animator && m_Animator->GetCurrentAnimatorStateInfo(layer).IsName(state);
}

bool AnimatorManager::HasFinishedAnimation(const std::string& state) const {
  return HasFinishedAnimation(state, BaseLayerIndex, false);
}

bool AnimatorManager::HasFinishedAnimation(const std::string& state, int layer, bool includeLoop) const {
  if (!m_Animator) return false;
  engine::AnimatorStateInfo info = m_Animator->GetCurrentAnimatorStateInfo(layer);
  // A state that was never entered, or has already been left, counts as not finished; a caller
  // waiting on this alone would wait for good.
  if (!info.IsName(state)) return false;
  if (info.loop && !includeLoop) return false;
  // For a looping state with includeLoop the time is wrapped, so this holds only in the last tenth
  // of each pass: 2.95 gives 0.95 and true, 3.1 gives 0.1 and false.
  return GetNormalizedTime(layer, includeLoop) >= 0.9f;
}

// Unwrapped, the time also counts whole passes, 2.25 being a quarter into the third. Wrapped,
// -0.25 becomes -0.25 + 1 = 0.75, where cutting off the whole part would leave it negative.
float AnimatorManager::GetNormalizedTime(int layer, bool loop) const {
  if (!m_Animator) return 0.0f;
  float t = m_Animator->GetCurrentAnimatorStateInfo(layer).normalizedTime;
  // The fraction of the current pass; positive also while a state plays backwards.
  return loop ? t - std::floor(t) : t;
}

}  // namespace Varnhal::ThirdPersonSystem
