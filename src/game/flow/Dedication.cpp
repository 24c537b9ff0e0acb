#include "game/flow/Dedication.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(Dedication);

void Dedication::Describe(engine::Fields& f) {
  f("m_TransitionTime", m_TransitionTime);
  f.Require(m_TransitionTime >= 0, "m_TransitionTime", "must not be negative");
}

void Dedication::OnStart() { StartSequence(Transition()); }

engine::Sequence Dedication::Transition() {
  co_await engine::WaitSeconds(m_TransitionTime);
  // Only whether the key exists counts: the tutorial's end and its skip both store it.
  Globals::nextSceneName = engine::Preferences::HasKey(SKIP_TUTORIAL) ? "LevelSelection" : "tutorial_level";
  engine::SceneManager::LoadScene("LoadingScene");
}
