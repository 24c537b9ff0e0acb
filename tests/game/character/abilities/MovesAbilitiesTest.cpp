// The roll, the strafe stance, crouch, crawl and the slide on the real character: when each
// starts and ends, the capsule they take, the ceiling probes' limits, the slide's speed limit
// and its heading when there is no velocity to face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "game/character/CharacterWorld.h"
#include "game/character/abilities/CrawlAbility.h"
#include "game/character/abilities/CrouchAbility.h"
#include "game/character/abilities/FallAbility.h"
#include "game/character/abilities/JumpAbility.h"
#include "game/character/abilities/RollAbility.h"
#include "game/character/abilities/SlideAbility.h"
#include "game/character/abilities/Strafe.h"

namespace character_test {
namespace {

namespace math = engine::math;
using namespace Varnhal::ThirdPersonSystem;

std::string Num(float v) { return std::to_string(v); }

// A static box on `layer` with its centre at `centre`.
std::string Box(const std::string& name, glm::vec3 centre, glm::vec3 size, int layer = 14) {
  return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) + R"(, "position": [)" + Num(centre.x) +
         ", " + Num(centre.y) + ", " + Num(centre.z) + R"(], "components": [{"type": "BoxCollider", "size": [)" +
         Num(size.x) + ", " + Num(size.y) + ", " + Num(size.z) + "]}]}";
}
// A slab over the origin whose underside is `height` up.
std::string Ceiling(float height, int layer = 25) { return Box("Ceiling", {0, height + 0.5f, 0}, {4, 1, 4}, layer); }

class MovesAbilitiesTest : public CharacterWorld {
 protected:
  float Yaw() const { return T().eulerAngles().y; }
  float CapsuleHeight() const { return capsule->height(); }
  // Only what a test is about: the other low stances stay out of its way.
  static std::string Without(const std::string& components) {
    return R"("overrides": {"character": {"components": {)" + components + "}}}";
  }
};

// ---- Roll ----

TEST_F(MovesAbilitiesTest, ARollTurnsToTheStickOnAOneMetreCapsuleAndEndsTheMomentItLeavesTheGround) {
  // On a block 2 m up whose edge is 1.5 m to the left.
  Load(Box("Block", {0, 1, 0}, {3, 2, 3}), {0, 2, 0});
  Ability<FallAbility>()->m_WaterLevel = -100;
  StepSeconds(0.3);
  Press("Roll");
  Steps(2);
  EXPECT_EQ(ActiveName(), "FreeLocomotion") << "no roll with the stick centred";

  Stick(-1, 0);
  Steps(1);
  Press("Roll");
  Steps(1);
  ASSERT_EQ(ActiveName(), "RollAbility");
  EXPECT_NEAR(math::DeltaAngle(Yaw(), 270.0f), 0.0f, 0.5f) << "facing the stick before it rolls";
  EXPECT_NEAR(CapsuleHeight(), 1.0f, 1e-4f);
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() != "RollAbility"; }, 1.0));
  EXPECT_FALSE(system->IsGrounded) << "it ended over the edge, before its animation did";
  EXPECT_LT(Position().x, -1.4f);
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-4f);
  EXPECT_TRUE(StepUntil([&] { return ActiveName() == "FallAbility"; }, 0.2));
}

TEST_F(MovesAbilitiesTest, ARollIntoAWallDoesNotPushIntoIt) {
  // A wall whose face is 1 m ahead.
  Load(Box("Wall", {0, 1.5f, 1.5f}, {4, 3, 1}));
  StepSeconds(0.3);
  Stick(0, 1);
  Steps(1);
  Press("Roll");
  Steps(1);
  ASSERT_EQ(ActiveName(), "RollAbility");
  float furthest = 0;
  glm::vec3 last(0.0f);
  while (ActiveName() == "RollAbility" && engine::Time::fixedTime() < 3.0f) {
    last = Velocity();
    Steps(1);
    furthest = std::max(furthest, Position().z);
  }
  EXPECT_LT(furthest, 1.0f - capsule->radius() + 0.01f) << "never into the wall";
  EXPECT_GT(furthest, 0.4f) << "but up to it";
  EXPECT_LT(std::fabs(last.z), 0.5f) << "at the wall the roll no longer drives into it";
  EXPECT_NEAR(Position().y, 0.0f, 0.02f);
}

TEST_F(MovesAbilitiesTest, ARollThatEndsUnderASlabLeavesTheCharacterCrouchedThere) {
  // The 1 m capsule rolls under a slab 1.2 m up that the standing one would not fit under.
  Load(Ceiling(1.2f), {0, 0, -3.2f});
  StepSeconds(0.3);
  Stick(0, 1);
  Steps(1);
  Press("Roll");
  Steps(1);
  ASSERT_EQ(ActiveName(), "RollAbility");
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() != "RollAbility"; }, 1.0));
  EXPECT_EQ(ActiveName(), "CrouchAbility");
  EXPECT_GT(Position().z, -1.5f) << "under the slab";
  EXPECT_NEAR(CapsuleHeight(), 1.0f, 1e-4f);
  StepSeconds(0.5);
  EXPECT_NEAR(Position().y, 0.0f, 0.02f) << "not squeezed out by a standing capsule";
  EXPECT_LT(glm::length(Velocity()), 0.5f);
}

// ---- Strafe ----

TEST_F(MovesAbilitiesTest, StrafingFacesTheCameraWhateverTheStickAndEndsTheStepTheAimIsLetGo) {
  Load();
  StepSeconds(0.3);
  world.input->Press("Zoom");
  Stick(1, -1);
  StepSeconds(1.0);
  ASSERT_EQ(ActiveName(), "Strafe");
  EXPECT_NEAR(math::DeltaAngle(Yaw(), 0.0f), 0.0f, 0.5f) << "the camera looks along +z";
  EXPECT_GT(Position().x, 0.5f);
  EXPECT_LT(Position().z, -0.5f) << "sideways and back, not turned round";

  // The camera turned a quarter: so does the character.
  engine::SceneObject* camera = world.scene().FindWithTag("MainCamera");
  camera->transform().SetRotation(math::Euler(0, 90, 0));
  StepSeconds(0.3);
  EXPECT_NEAR(math::DeltaAngle(Yaw(), 90.0f), 0.0f, 1.0f);
  // Switched off, it hands over to the next camera tagged "MainCamera".
  engine::SceneObject& other = world.scene().CreateObject("Other Camera");
  other.SetTag("MainCamera");
  other.transform().SetRotation(math::Euler(0, -90, 0));
  camera->SetActive(false);
  StepSeconds(0.3);
  EXPECT_NEAR(math::DeltaAngle(Yaw(), -90.0f), 0.0f, 1.0f);

  auto* strafe = Ability<Strafe>();
  EXPECT_GT(strafe->weight, 0.95f) << "the head looks where the camera does";
  world.input->Release("Zoom");
  Steps(2);  // the release reaches the zoom request in the next frame, the stance in its step
  EXPECT_NE(ActiveName(), "Strafe");
  // The look eases out: 15 % of what is left at each IK pass (one a step here).
  float before = strafe->weight;
  for (int i = 0; i < 5; ++i) {
    Steps(1);
    EXPECT_NEAR(strafe->weight, before * 0.85f, 1e-4f);
    before = strafe->weight;
  }
  EXPECT_GT(strafe->weight, 0.1f);
}

// ---- Crouch ----

TEST_F(MovesAbilitiesTest, TheCharacterCrouchesByItselfOnlyUnderACeilingTheCrouchedCapsuleFitsUnder) {
  // A capsule of radius 0.3: its probe (2 cm narrower, as the ground check) meets a ceiling 1.18 m
  // up after 0.9 m, which the 1 m capsule fits under, and one 0.88 m up after 0.6 m, which it
  // does not fit under, by itself or on the button. One 1.9 m up the standing capsule clears.
  struct Case {
    float ceiling;
    bool crouches;
  } cases[] = {{1.18f, true}, {0.88f, false}, {1.9f, false}};
  for (const Case& c : cases) {
    Load(Ceiling(c.ceiling), glm::vec3(0.0f),
         Without(R"("CapsuleCollider": {"radius": 0.3}, "CrawlAbility": {"m_AutoCrawl": false})"));
    Steps(3);
    EXPECT_EQ(ActiveName() == "CrouchAbility", c.crouches) << c.ceiling;
    EXPECT_EQ(Ability<CrouchAbility>()->IsFreeAbove(), c.ceiling > 1.8f) << c.ceiling;
    if (c.ceiling > 1.8f) continue;
    EXPECT_EQ(Ability<CrouchAbility>()->IsHeightEnoughToCrouch, c.crouches) << c.ceiling;
    Press("Crouch");
    Steps(1);
    EXPECT_EQ(ActiveName() == "CrouchAbility", c.crouches) << c.ceiling << " after a press";
    if (c.crouches) {
      EXPECT_NEAR(CapsuleHeight(), 1.0f, 1e-4f);
    }
  }
}

TEST_F(MovesAbilitiesTest, ACrouchedCharacterNeverStandsUpIntoACeilingAndInTheOpenThePressToggles) {
  Load(Ceiling(1.2f));
  Steps(3);
  ASSERT_EQ(ActiveName(), "CrouchAbility");
  Press("Crouch");
  Steps(2);
  EXPECT_EQ(ActiveName(), "CrouchAbility") << "asked to stand under the slab";

  Stick(0, 1);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() != "CrouchAbility"; }, 6.0)) << "crouch-walking out";
  EXPECT_GT(Position().z, 2.0f + 0.25f) << "it stands up by itself, once clear of the slab";
  Stick(0, 0);
  Steps(10);
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-4f);
  Press("Crouch");
  Steps(10);
  EXPECT_EQ(ActiveName(), "CrouchAbility") << "asked for in the open, it stays down";
  Press("Crouch");
  Steps(1);
  EXPECT_EQ(ActiveName(), "FreeLocomotion") << "the press stands it up and does not crouch it again";
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-4f);
  Press("Crouch");
  Steps(1);
  EXPECT_EQ(ActiveName(), "CrouchAbility") << "and the next one crouches it";
}

TEST_F(MovesAbilitiesTest, TheFitIsNotedOnlyWhenTheProbeFindsACeiling) {
  // Under a ceiling 0.88 m up the crouched capsule does not fit; the note stays in the open.
  Load(Ceiling(0.88f), glm::vec3(0.0f), Without(R"("CrawlAbility": {"m_AutoCrawl": false})"));
  Steps(3);
  auto* crouch = Ability<CrouchAbility>();
  ASSERT_FALSE(crouch->IsHeightEnoughToCrouch);
  Place({0, 0, 5});
  Steps(3);
  Press("Crouch");
  Steps(1);
  EXPECT_EQ(ActiveName(), "FreeLocomotion") << "the button does nothing in the open";
  Place({0, 0, 0});
  world.scene().Find("Ceiling")->transform().SetPosition({0, 1.2f + 0.5f, 0});  // raised to a fitting height
  Steps(3);
  EXPECT_TRUE(crouch->IsHeightEnoughToCrouch);
  EXPECT_EQ(ActiveName(), "CrouchAbility");
}

// ---- Crawl ----

TEST_F(MovesAbilitiesTest, TheCrawlProbeFindsACrawlHeightCeilingOnlyBetweenHalfAMetreAndAQuarterMore) {
  // The standing probe's radius is 0.3 (the capsule's less its skin): a ceiling at height h is met
  // after h - 0.3. The ceiling is put over the standing character between two steps, and asked
  // about before physics would push the two apart.
  Load(Box("Ceiling", {50, 0, 0}, {4, 1, 4}, 25));
  auto* crawl = Ability<CrawlAbility>();
  engine::Transform& ceiling = world.scene().Find("Ceiling")->transform();
  struct Case {
    float distance;
    bool crawl;
  } cases[] = {{0.47f, false}, {0.53f, true}, {0.6f, true}, {0.72f, true}, {0.78f, false}, {1.2f, false}};
  for (const Case& c : cases) {
    ceiling.SetPosition({0, c.distance + 0.3f + 0.5f, 0});
    EXPECT_EQ(!crawl->IsFreeAbove(), c.crawl) << c.distance;
    EXPECT_EQ(crawl->ForceEnterAbility(), c.crawl) << c.distance;
  }
  ceiling.SetPosition({50, 0, 0});
  EXPECT_TRUE(crawl->IsFreeAbove()) << "nothing above";
}

TEST_F(MovesAbilitiesTest, ACrawlGetsDownCrawlsOnlyForwardAndStandsUpByItselfOnlyWhereThereIsRoom) {
  // On a block 1 m up: a crawl-height roof (0.85 m clear) from x = -1.5 to 0, a lower one (0.7 m, as
  // in a duct) from 0 to 1.5, then the open.
  Load(Box("Block", {1, 0.5f, 0}, {5, 1, 3}) + "," + Box("Roof", {-0.75f, 1.85f + 0.5f, 0}, {1.5f, 1, 3}, 25) + "," +
           Box("Duct", {0.75f, 1.7f + 0.5f, 0}, {1.5f, 1, 3}, 25),
       {-0.7f, 1, 0}, R"("rotation": [0, 90, 0])");
  Ability<FallAbility>()->m_WaterLevel = -100;
  auto* crawl = Ability<CrawlAbility>();
  Steps(2);
  ASSERT_EQ(ActiveName(), "CrawlAbility");
  EXPECT_EQ(crawl->m_CurrentStatePlaying, "Stand to Crawl");
  EXPECT_NEAR(CapsuleHeight(), 0.5f, 1e-4f);
  ASSERT_TRUE(StepUntil([&] { return crawl->m_CurrentStatePlaying == "Crawl"; }, 2.0));

  // No turning on the spot: the stick straight back does not turn the crawler about.
  Stick(-1, 0);
  StepSeconds(0.5);
  EXPECT_NEAR(math::DeltaAngle(Yaw(), 90.0f), 0.0f, 1.0f);
  Stick(1, 0);
  ASSERT_TRUE(StepUntil([&] { return Position().x > 0.6f; }, 6.0)) << "into the duct";
  Stick(0, 0);
  Press("Crouch");
  Steps(5);
  EXPECT_EQ(crawl->m_CurrentStatePlaying, "Crawl") << "no standing up under the duct's roof";

  Stick(1, 0);
  ASSERT_TRUE(StepUntil([&] { return crawl->m_CurrentStatePlaying == "Crawl To Stand"; }, 8.0)) << "by itself";
  EXPECT_GT(Position().x, 1.5f + 0.25f) << "once the standing capsule is clear of the roof";
  EXPECT_TRUE(system->IsGrounded);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() != "CrawlAbility"; }, 2.0));
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-4f);
}

TEST_F(MovesAbilitiesTest, NothingThatMovesByItselfIsACeilingToGetDownUnder) {
  // A hammer on its body (or anything the rewind records) hanging over the path at crouch or crawl
  // height passes by; the same slab standing there is a ceiling.
  struct Case {
    const char* what;
    float clear;  // metres under it
    std::string components;
    const char* stance;
  } cases[] = {
      {"a static slab at crouch height", 1.2f, "", "CrouchAbility"},
      {"a hammer on a kinematic body at crouch height", 1.2f,
       R"({"type": "Rigidbody", "isKinematic": true, "useGravity": false},)", "FreeLocomotion"},
      {"a hammer on a kinematic body at crawl height", 0.9f,
       R"({"type": "Rigidbody", "isKinematic": true, "useGravity": false},)", "FreeLocomotion"},
      {"a rewindable mover at crawl height", 0.9f, R"({"type": "TimeRewindable"},)", "FreeLocomotion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(R"({"name": "Hammer", "layer": 0, "position": [0, )" + Num(c.clear + 0.5f) + R"(, 0], "components": [)" +
         c.components + R"({"type": "BoxCollider", "size": [4, 1, 4]}]})");
    Steps(5);
    EXPECT_EQ(ActiveName(), c.stance);
  }
}

// ---- Slide ----

class SlideTest : public MovesAbilitiesTest {
 protected:
  // A ramp on `layer` falling by `angle` degrees toward +x over 3 m of height, its middle at the
  // origin; the character placed on it there, at rest.
  void LoadOnRamp(float angle, int layer = 22, float yaw = 90) {
    const float depth = 3.0f / std::tan(angle * math::kDeg2Rad);
    Load(
        R"({"name": "Ramp", "layer": )" + std::to_string(layer) +
            R"(, "position": [0, 1.5, 0], "rotation": [0, -90, 0], "components": [{"type": "MeshCollider", "shape": "wedge", "size": [4, 3, )" +
            Num(depth) + "]}]}",
        {0, 1.55f, 0}, R"("rotation": [0, )" + Num(yaw) + ", 0]");
    Ability<FallAbility>()->m_WaterLevel = -100;
  }
};

TEST_F(SlideTest, OnlySlideGroundSteeperThanTheSlideAngleMakesTheCharacterSlide) {
  struct Case {
    float angle;
    int layer;
    bool slides;
  } cases[] = {{40, 22, true}, {25, 22, false}, {40, 14, false}};
  for (const Case& c : cases) {
    LoadOnRamp(c.angle, c.layer);
    const bool slid = StepUntil([&] { return ActiveName() == "SlideAbility"; }, 0.3);
    EXPECT_EQ(slid, c.slides) << c.angle << " degrees on layer " << c.layer;
    if (slid) {
      EXPECT_NEAR(CapsuleHeight(), 0.5f, 1e-4f);
    }
  }
}

TEST_F(SlideTest, TheSlideNeverPassesThreeMetresASecondAndEndsWhereTheGroundFlattens) {
  LoadOnRamp(44);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "SlideAbility"; }, 0.3));
  float fastest = 0;
  while (ActiveName() == "SlideAbility" && engine::Time::fixedTime() < 5.0f) {
    Steps(1);
    if (ActiveName() == "SlideAbility") fastest = std::max(fastest, glm::length(Velocity()));
  }
  EXPECT_LE(fastest, 3.0f + 1e-3f);
  EXPECT_GT(fastest, 2.9f);
  EXPECT_NEAR(Position().y, 0.0f, 0.05f) << "on the flat at the ramp's foot";
  EXPECT_GT(system->GroundNormal.y, std::cos(30 * math::kDeg2Rad));
}

TEST_F(SlideTest, AtRestTheSlideKeepsItsHeadingAndALetGoStickSteersNothing) {
  // Entering at rest facing 37 degrees there is no velocity to face.
  LoadOnRamp(40, 22, 37);
  auto* slide = Ability<SlideAbility>();
  system->ExitActiveAbility();
  Place({0, 1.55f, 0});
  system->EnterAbility(slide);
  EXPECT_NEAR(math::DeltaAngle(Yaw(), 37.0f), 0.0f, 0.5f) << "kept, not turned to face world forward";
  ASSERT_TRUE(StepUntil([&] { return glm::length(Velocity()) > 1.0f; }, 1.0));
  EXPECT_TRUE(slide->Active);
  EXPECT_NEAR(math::DeltaAngle(Yaw(), 90.0f), 0.0f, 3.0f) << "then facing down the slope";
  EXPECT_TRUE(math::IsFinite(Position()));
  EXPECT_NEAR(Position().z, 0.0f, 0.01f) << "no steering with the stick let go";
}

TEST_F(SlideTest, AJumpOutOfASlideIsARunningJumpTheWayTheCharacterSlides) {
  LoadOnRamp(40);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "SlideAbility" && glm::length(Velocity()) > 2.0f; }, 1.0));
  Press("Jump");
  const float sliding = Yaw();
  Steps(1);
  ASSERT_EQ(ActiveName(), "JumpAbility");
  EXPECT_EQ(Ability<JumpAbility>()->m_CurrentStatePlaying, "Air.Jump") << "launched, not a standing jump";
  EXPECT_NEAR(math::DeltaAngle(Yaw(), sliding), 0.0f, 0.5f) << "still facing down the slope";
  EXPECT_NEAR(math::DeltaAngle(Yaw(), 90.0f), 0.0f, 10.0f);
  EXPECT_GT(Velocity().x, 4.0f);
  EXPECT_GT(Velocity().y, 4.0f);
}

}  // namespace
}  // namespace character_test
