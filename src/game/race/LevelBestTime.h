// A level button's best time and medal in the level selection: the best clean clear time of the
// level and the medal it won by the level's marks. Hidden until the level has a best time (and on a
// locked level).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class LevelBestTime : public engine::Component {
 public:
  int levelID = 1;
  engine::Ref<engine::Text> m_Time;
  engine::Ref<engine::Image> m_Medal;       // the medal's disc
  engine::Ref<engine::Text> m_MedalLetter;  // "G", "S", "B"

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
};
