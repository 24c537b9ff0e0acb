// The layers the code names are the project's: every layer assets/project.json names is named in
// Layers.h under the same number, so a layer renumbered in one is caught in the other.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Project.h"
#include "game/events/Layers.h"

namespace {

TEST(LayersTest, EveryLayerOfTheProjectIsNamedInTheCodeUnderItsNumber) {
  engine::Project::Load();
  struct Named {
    const char* name;
    int layer;
  };
  const Named named[] = {
      {"Default", Layers::Default},
      {"TransparentFX", Layers::TransparentFX},
      {"Ignore Raycast", Layers::IgnoreRaycast},
      {"Water", Layers::Water},
      {"UI", Layers::UI},
      {"Ground", Layers::Ground},
      {"Player", Layers::Player},
      {"Props", Layers::Props},
      {"LowerClimb", Layers::LowerClimb},
      {"Ledge", Layers::Ledge},
      {"LedgeAlt", Layers::LedgeAlt},
      {"Ladder", Layers::Ladder},
      {"Continuation", Layers::Continuation},
      {"Slide", Layers::Slide},
      {"WallRun", Layers::WallRun},
      {"ClimbableWall", Layers::ClimbableWall},
  };
  std::set<int> inCode;
  for (const Named& n : named) {
    EXPECT_EQ(engine::Project::LayerByName(n.name), n.layer) << n.name;
    inCode.insert(n.layer);
  }
  for (int layer = 0; layer < 32; ++layer) {
    const std::string name = engine::Project::LayerName(layer);
    EXPECT_TRUE(name.empty() || inCode.count(layer))
        << "layer " << layer << " (" << name << ") has no name in Layers.h";
  }
  EXPECT_FALSE(inCode.count(Layers::NotAnObstacle)) << "layer 13 has no name in the project";
}

}  // namespace
