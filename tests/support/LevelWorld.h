// A level played headless in a test: the input service (so canvas elements can be tapped by
// name), a recorder of the bus's events in order, and the simulated advert service with the
// knobs the test gives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputAction.h"
#include "support/InputTestWorld.h"
#include "engine/platform/SimulatedAdvertProvider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/EGameState.h"
#include "game/flow/GameController.h"

namespace testing_support {

class LevelWorld : public InputTestWorld {
 public:
  explicit LevelWorld(engine::SimulatedAdvertProvider::Knobs knobs = Knobs()) {
    engine::AdvertProvider::Set(std::make_unique<engine::SimulatedAdvertProvider>(knobs));
  }
  // Adverts that load at once and show for a second, so a test needs few frames.
  static engine::SimulatedAdvertProvider::Knobs Knobs() {
    engine::SimulatedAdvertProvider::Knobs k;
    k.loadLatency = 0.1f;
    k.videoLength = 1.0f;
    k.interstitialLength = 1.0f;
    k.autoCloseAfter = 0.5f;
    return k;
  }

  // Loads a level as a scene load of the game does, the bus's events recorded from then on.
  engine::Scene& Load(const std::string& name, bool skipOverview = true) {
    if (skipOverview) Globals::s_LevelOverviewDone = true;
    engine::Scene& s = LoadScene(name);
    RecordEvents();
    return s;
  }
  // After a scene change the game made: the new scene's bus starts empty.
  void RecordEvents() {
    for (const std::string* name :
         {&EventsRegister::LIFE_UTILIZED, &EventsRegister::DO_SETUP_FOR_REVIVE, &EventsRegister::RELOAD_SCENE_TO_REVIVE,
          &EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION, &EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
          &EventsRegister::VIDEO_AD_FINISHED_FOR_REVIVE, &EventsRegister::ON_ANIMATION_END,
          &EventsRegister::UNLOCK_TIME_REWIND, &EventsRegister::UNLOCK_DOUBLE_JUMP,
          &EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL, &EventsRegister::PAUSE_DIALOG_CLOSED,
          &EventsRegister::EVENT_DAMAGE_IMPACT, &EventsRegister::EVENT_TIME_REWIND_TRIGGERED}) {
      const std::string n = *name;
      GlobalEvents::AddEvent(n, [this, n](engine::SceneObject*, const EventParam& p) {
        events.push_back(p.Is<EGameState>() ? n + ":" + std::to_string(static_cast<int>(p.Get<EGameState>())) : n);
      });
    }
  }
  // Steps until the active scene is `name` (a scene change the game asked for), at most `frames`.
  bool StepUntilScene(const std::string& name, int frames = 10) {
    for (int i = 0; i < frames && scene().name() != name; ++i) Step();
    if (scene().name() != name) return false;
    return true;
  }
  void Tap(const std::string& element) {
    engine::InputAction a;
    a.kind = engine::InputAction::Kind::Tap;
    a.name = element;
    input->Apply(a);
    Step(2);
  }
  GameController& controller() { return *scene().FindObjectOfType<GameController>(); }
  EGameState state() { return controller().m_CurrentGameState; }
  engine::SceneObject* Find(const std::string& name) { return scene().Find(name); }
  bool Shown(const std::string& name) { return Find(name) != nullptr; }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  int IndexOf(const std::string& event) const {
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
  }

  using EventParam = Varnhal::ThirdPersonSystem::EventParam;
  using EventsRegister = Varnhal::ThirdPersonSystem::EventsRegister;
  using GlobalEvents = Varnhal::ThirdPersonSystem::GlobalEvents;
  std::vector<std::string> events;
};

}  // namespace testing_support
