// The in-play read-outs of the level screen: the level clock's remaining seconds (red in the last
// ten) and, once rewind is unlocked, how many rewinds are left in this level.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}
class CountdownTimer;

class LevelHud : public engine::Component {
 public:
  engine::Ref<engine::Text> m_Clock;
  engine::Ref<engine::Text> m_Rewinds;
  engine::Ref<engine::SceneObject> m_RewindGroup;  // hidden while rewind is locked
  engine::Ref<CountdownTimer> m_Timer;             // found in the scene when not set

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
};
