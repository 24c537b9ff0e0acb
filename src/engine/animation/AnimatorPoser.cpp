/*
 * Puts the Animator on the same object into a set pose at start: it applies the listed floats,
 * plays a state on layer 0 from normalizedTime, and with hold freezes it by zeroing its speed.
 */
#include "engine/animation/AnimatorPoser.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::AnimatorPoser);

void AnimatorPoser::FloatValue::Describe(Fields& f) {
  f("name", name);
  f("value", value);
}

void AnimatorPoser::Describe(Fields& f) {
  f("state", state);
  f("normalizedTime", normalizedTime);
  f("floats", floats);
  f("hold", hold);
}

void AnimatorPoser::OnStart() {
  Animator* animator = GetComponent<Animator>();
  // Without an Animator only the warning is logged.
  if (!animator) {
    Log::Warning("AnimatorPoser on \"" + object().name() + "\": no animator on the object");
    return;
  }
  for (const FloatValue& v : floats) animator->SetFloat(v.name, v.value);
  // An empty state skips Play, while floats and hold still apply.
  if (!state.empty()) animator->Play(state, 0, normalizedTime);
  if (hold) animator->speed = 0.0f;
}

}  // namespace engine
