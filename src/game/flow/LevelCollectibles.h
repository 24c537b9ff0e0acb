// On a level's button in the level selection: a gem for each of the level's hidden collectibles,
// lit for those a clear has saved ("COLLECTIBLES_" + the level number). Hidden on a locked level
// and on the tutorial, which has none.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

class LevelCollectibles : public engine::Component {
 public:
  int levelID = 1;
  std::vector<engine::Ref<engine::Image>> m_Gems;
  glm::vec4 m_LitColor{1.0f, 0.76f, 0.18f, 1.0f};
  glm::vec4 m_DimColor{1.0f, 1.0f, 1.0f, 0.16f};

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
};
