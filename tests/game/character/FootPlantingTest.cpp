// Held feet stay where they came down: over a plant a foot the clips say is down moves at most
// 2 cm, as the renderer draws it, walking, running and running round on flat ground.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "game/character/CharacterWorld.h"
#include "support/FigureMeter.h"

namespace character_test {
namespace {

class FootPlantingTest : public CharacterWorld {};

TEST_F(FootPlantingTest, AHeldFootMovesAtMostTwoCentimetresOverItsPlant) {
  struct Case {
    const char* name;
    float stick;          // how far the stick is pushed
    float turnPerSecond;  // degrees the stick goes round
  } cases[] = {{"walking", 0.3f, 0}, {"running", 1.0f, 0}, {"running round", 1.0f, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    world.frameDt = 1.0 / 60.0;
    Stick(0, c.stick);
    StepSeconds(1.0);  // under way
    testing_support::FigureMeter meter;
    meter.Attach(world.scene(), c.name);
    for (int frame = 0; frame < 180; ++frame) {
      const float a = c.turnPerSecond * frame / 60.0f * engine::math::kDeg2Rad;
      Stick(c.stick * std::sin(a), c.stick * std::cos(a));
      Steps(1);
      meter.Sample();
    }
    const auto worst = meter.Worst();
    EXPECT_GE(worst.plants, 4) << meter.Report();
    EXPECT_LE(worst.drift, 0.02f) << worst.driftAt << "\n" << meter.Report();
  }
}

}  // namespace
}  // namespace character_test
