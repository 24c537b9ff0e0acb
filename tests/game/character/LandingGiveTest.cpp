// The legs give on landing by the height of the fall, and only the figure moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/scene/SceneFile.h"
#include "game/character/CharacterWorld.h"
#include "game/character/LandingGive.h"
#include "game/character/abilities/FallAbility.h"
#include "support/Refused.h"
#include "support/TestWorld.h"

namespace character_test {
namespace {

using Varnhal::ThirdPersonSystem::FallAbility;
using Varnhal::ThirdPersonSystem::LandingGive;

class LandingGiveTest : public CharacterWorld {
 protected:
  struct Drop {
    float lowestHips = 1e9f;  // the hips' height above the body, at their lowest after touchdown
    float lowestFoot = 1e9f;  // the lower foot's height, at its lowest after touchdown
    std::vector<glm::vec3> path;
  };
  // Dropped from `height` onto the floor, with the give on or off.
  Drop Fall(float height, bool give) {
    Load("", {0, height, 0});
    Ability<FallAbility>()->m_WaterLevel = -100;
    Ability<LandingGive>()->SetEnabled(give);
    auto* anim = character->GetComponent<engine::Animator>();
    auto y = [&](engine::HumanBone b) { return anim->GetBoneTransform(b)->position().y; };
    Drop d;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
      Steps(1);
      d.path.push_back(Position());
      landed |= system->IsGrounded && i > 2;
      if (!landed) continue;
      d.lowestHips = std::min(d.lowestHips, y(engine::HumanBone::Hips) - Position().y);
      d.lowestFoot = std::min({d.lowestFoot, y(engine::HumanBone::LeftFoot), y(engine::HumanBone::RightFoot)});
    }
    return d;
  }
};

TEST_F(LandingGiveTest, TheHipsSinkByTheFallsHeightTheFeetStayAndTheBodysPathIsTheSame) {
  struct Case {
    float height;
    float minDip, maxDip;
  } cases[] = {
      {0.6f, 0.04f, 0.06f},   // light
      {3.0f, 0.10f, 0.15f},   // medium, deeper the higher
      {8.0f, -0.01f, 0.01f},  // hard: its own clip squats
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const Drop without = Fall(c.height, false), with = Fall(c.height, true);
    const float dip = without.lowestHips - with.lowestHips;
    EXPECT_GE(dip, c.minDip);
    EXPECT_LE(dip, c.maxDip);
    EXPECT_NEAR(with.lowestFoot, without.lowestFoot, 0.01f) << "the feet held where the animation puts them";
    ASSERT_EQ(with.path.size(), without.path.size());
    for (size_t i = 0; i < with.path.size(); ++i) ASSERT_EQ(with.path[i], without.path[i]) << "step " << i;
  }
}

TEST(LandingGiveFile, ABadFieldIsRefusedNamingItAndTheFile) {
  testing_support::TestWorld world;
  for (const char* bad : {R"("m_RiseTime": 0)", R"("m_LightDip": -0.1)", R"("m_MediumHeight": -1)"}) {
    const std::string text =
        std::string(R"({"objects": [{"name": "P", "components": [{"type": "LandingGive", )") + bad + "}]}]}";
    const std::string field = std::string(bad).substr(1, std::string(bad).find('"', 1) - 1);
    EXPECT_TRUE(
        testing_support::Refused<engine::SceneError>([&] { world.LoadText(text, "landing"); }, {field, "landing"}))
        << bad;
  }
}

}  // namespace
}  // namespace character_test
