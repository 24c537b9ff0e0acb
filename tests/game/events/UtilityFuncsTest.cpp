#include <gtest/gtest.h>

#include "game/events/Globals.h"
#include "game/events/UtilityFuncs.h"
#include "support/TestWorld.h"
#include "engine/core/Transform.h"

namespace {

TEST(UtilityFuncsTest, ReachingAPointCountsItsBoundary) {
  struct Case {
    glm::vec3 a, b;
    float radius;
    bool reached;
  };
  const Case cases[] = {
      {{0, 0, 0}, {3, 4, 0}, 5.0f, true},  // exactly the radius apart
      {{0, 0, 0}, {3, 4, 0}, 4.999f, false},
      {{1, 1, 1}, {1, 1, 1}, 0.0f, true},  // same point, zero radius
      {{0, 0, 0}, {0, 0.5f, 0}, 0.0f, false},
  };
  testing_support::TestWorld world;
  auto& ta = world.scene().CreateObject("A").transform();
  auto& tb = world.scene().CreateObject("B").transform();
  for (const Case& c : cases) {
    EXPECT_EQ(UtilityFuncs::IsReachedThePoint(c.a, c.b, c.radius), c.reached) << c.radius;
    // Swapping the points must not change the answer, and the transform overload below must agree
    // with both.
    EXPECT_EQ(UtilityFuncs::IsReachedThePoint(c.b, c.a, c.radius), c.reached) << c.radius;
    ta.SetPosition(c.a);
    tb.SetPosition(c.b);
    EXPECT_EQ(UtilityFuncs::IsReachedThePoint(ta, tb, c.radius), c.reached) << c.radius;
  }
}

TEST(UtilityFuncsTest, PlayerRangeIsStrictlyInsideTheCheckRange) {
  testing_support::TestWorld world;
  EXPECT_FALSE(UtilityFuncs::IsWithinPlayerRange({0, 0, 0})) << "no character, nothing is in range";

  auto& parent = world.scene().CreateObject("Rig").transform();
  auto& character = world.scene().CreateObject("Character", &parent).transform();
  parent.SetPosition({10, 0, 0});  // the test uses the character's world position
  Globals::s_CharacterTransform = &character;
  EXPECT_FLOAT_EQ(Globals::s_UpdateCheckRange, 50.0f);
  EXPECT_TRUE(UtilityFuncs::IsWithinPlayerRange({10, 0, 49.99f}));
  // Measured from the rig's x of 10, this point is exactly 50 away and so outside, while 49.99 is
  // inside.
  EXPECT_FALSE(UtilityFuncs::IsWithinPlayerRange({10, 0, 50}));
  EXPECT_FALSE(UtilityFuncs::IsWithinPlayerRange({10, 50, 0}));
  EXPECT_TRUE(UtilityFuncs::IsWithinPlayerRange({30, 30, 0}));  // about 36 away

  world.scene().Destroy(character.object());
  world.scene().EndFrame();
  // The point is where the character stood, at distance zero, so only its absence can make this
  // false.
  EXPECT_FALSE(UtilityFuncs::IsWithinPlayerRange({10, 0, 0})) << "the character is gone";
}

}  // namespace
