// The race card of the level-cleared screen, beside the statistics: the medal the clear won and
// how much faster the next one asks for, and a new best with the time it beat (or the best that
// stands). It pops in once the clear time's row has shown. A clear after a revive is not timed and
// says so.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animation;
class Image;
class Text;
}  // namespace engine
class LevelCleared;
class RaceController;

class RaceResult : public engine::Component {
 public:
  engine::Ref<RaceController> m_Race;
  engine::Ref<LevelCleared> m_Cleared;
  engine::Ref<engine::SceneObject> m_Card;     // shown with its contents when the clear time has shown
  engine::Ref<engine::Image> m_Medal;          // the medal's disc, in the medal's colour
  engine::Ref<engine::Text> m_MedalName;       // "GOLD", "NO MEDAL"
  engine::Ref<engine::SceneObject> m_NewBest;  // the "NEW BEST!" ribbon
  engine::Ref<engine::Text> m_Best;            // "was 00:24.10", "best 00:22.91"
  engine::Ref<engine::Text> m_Next;            // "1.42 s faster for GOLD"

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  void Show();
  bool shown_ = false;
};
