// The level-cleared screen's tally of the level's hidden collectibles: a gem for each the level
// holds, lit for every one found so far (in this clear or an earlier one), a ring round those this clear found
// first, and "2 of 3 found" beside them. A level without collectibles hides it. It sits apart from
// the screen's rows of statistics, on its own object under the panel.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class CollectiblesTally : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> m_Gems;   // one per collectible, in their order
  std::vector<engine::Ref<engine::Image>> m_Rings;  // beside each gem: shown when it is new
  engine::Ref<engine::Text> m_Caption;
  glm::vec4 m_LitColor{1.0f, 0.76f, 0.18f, 1.0f};
  glm::vec4 m_DimColor{1.0f, 1.0f, 1.0f, 0.18f};

  // "2 of 3 found".
  static std::string Caption(int found, int total);

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
};
