#include "game/gameplay/Lives.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

ENGINE_REGISTER_COMPONENT(Lives);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void Lives::Describe(engine::Fields& f) {
  f("m_Lives", m_Lives);
  f("lives", lives);
  f.Require(lives >= 0 && lives <= kMaxLives, "lives", "must be 0 to 2");
}

void Lives::OnCreate() {
  if (!engine::Preferences::HasKey(KEY_LIVES)) {
    engine::Preferences::SetInt(KEY_LIVES, lives);
    engine::Preferences::Save();
  } else {
    // A hand-edited file may hold anything; the count the game works with stays in range.
    lives = std::clamp(engine::Preferences::GetInt(KEY_LIVES), 0, kMaxLives);
  }
  // The game state decides whether a revive may be granted; it is followed from creation on so
  // that the controller's first switch (in its start step) is seen whatever the order of starts.
  GlobalEvents::AddEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
                         Bound(this, [](Lives& l, engine::SceneObject*, const EventParam& p) {
                           if (p.Is<EGameState>()) l.gameState_ = p.Get<EGameState>();
                         }));
}

void Lives::OnStart() {
  refresh();
  GlobalEvents::AddEvent(EventsRegister::LIFE_UTILIZED,
                         Bound(this, [](Lives& l, engine::SceneObject*, const EventParam&) { l.OnLifeUtilized(); }));
  GlobalEvents::AddEvent(EventsRegister::VIDEO_AD_FINISHED_FOR_REVIVE,
                         Bound(this, [](Lives& l, engine::SceneObject*, const EventParam&) { l.OnVideoAdFinished(); }));
}

void Lives::refresh() {
  const size_t driven = std::min<size_t>(m_Lives.size(), kMaxLives);
  for (size_t i = 0; i < driven; ++i)
    if (m_Lives[i]) m_Lives[i]->SetActive(static_cast<int>(i) < lives);
}

void Lives::OnLifeUtilized() {
  if (gameState_ != EGameState::GAME_OVER) return;
  if (lives <= 0) {
    // The dialog offers the advert then; a life that is not there revives nobody.
    engine::Log::Info("LivesCS no life left to use");
    return;
  }
  lives -= 1;
  SaveAndRevive();
}

void Lives::OnVideoAdFinished() {
  if (gameState_ != EGameState::GAME_OVER) {
    engine::Log::Info("LivesCS advert reward outside the game-over dialog ignored");
    return;
  }
  lives = kMaxLives;
  SaveAndRevive();
}

void Lives::SaveAndRevive() {
  engine::Preferences::SetInt(KEY_LIVES, lives);
  engine::Preferences::Save();
  refresh();
  engine::Log::Info("LivesCS saving lives => " + std::to_string(lives));
  // Once asked for, the revive is under way: a second request in this scene (a double tap, a
  // repeated reward) must not spend again.
  gameState_ = EGameState::INITIALIZING;
  GlobalEvents::ExecuteEvent(EventsRegister::DO_SETUP_FOR_REVIVE);
}
