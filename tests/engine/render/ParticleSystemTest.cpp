/*
 * Runs particle systems built from scene text and checks how many particles live, where they are
 * and how they look over time. Load puts one emitter named Fx into a world, the world is then
 * stepped by frames or seconds, and the system is read back. Steps are what emit, age and move
 * particles, so a test steps before it counts. Expected counts follow from rate, burst and
 * lifetime values in the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MethodArg.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "support/TestWorld.h"

namespace {

using engine::ParticleSystem;
using testing_support::TestWorld;

// The given fields are spliced in after the type and a comma, so they must be at least one JSON
// member with no comma at the end. Take a fresh reference after another Load into the same world.
ParticleSystem& Load(TestWorld& world, const std::string& fields) {
  world.LoadText(R"({"objects": [{"name": "Fx", "position": [0, 1, 0], "components": [{"type": "ParticleSystem", )" +
                 fields + "}]}]}");
  return *world.scene().Find("Fx")->GetComponent<ParticleSystem>();
}

std::vector<glm::vec3> Positions(const ParticleSystem& ps) {
  std::vector<glm::vec3> out;
  for (const auto& p : ps.particles()) out.push_back(p.position);
  return out;
}

TEST(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
  const std::string fields = R"("emissionRate": 40, "shape": "cone", "speed": [1, 4], "gravity": 0.5)";
  std::vector<glm::vec3> runs[3];
  // Runs 0 and 1 use the same text and run 2 adds a seed. A new world per run keeps random state
  // from carrying over.
  for (int run = 0; run < 3; ++run) {
    TestWorld world;
    Load(world, fields + (run == 2 ? R"(, "seed": 99)" : ""));
    world.Step(45);
    runs[run] = Positions(*world.scene().Find("Fx")->GetComponent<ParticleSystem>());
  }
  ASSERT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);
}

TEST(ParticleSystemTest, BurstsAndSteadyEmissionMakeTheirCounts) {
  TestWorld world;
  // At about 0.5 s both bursts are alive, 25 + 5 = 30. At 0.9 s the first is gone, and the second
  // ends at 1.3 s. The duration of 10 s keeps the run from starting over within the test.
  auto& ps = Load(world, R"("emissionRate": 0, "bursts": [{"time": 0, "count": 25}, {"time": 0.5, "count": 5}],
    "lifetime": [0.8, 0.8], "duration": 10)");
  world.Step();
  EXPECT_EQ(ps.particleCount(), 25);
  world.StepSeconds(0.5);
  EXPECT_EQ(ps.particleCount(), 30);
  world.StepSeconds(0.4);  // the first burst has lived its 0.8 s
  EXPECT_EQ(ps.particleCount(), 5);
  world.StepSeconds(1);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());

  // 50 a second for 2 s makes 100, and with a lifetime of 10 s none dies meanwhile.
  auto& steady = Load(world, R"("emissionRate": 50, "lifetime": [10, 10], "maxParticles": 1000)");
  world.StepSeconds(2);
  EXPECT_NEAR(steady.particleCount(), 100, 2);
  auto& capped = Load(world, R"("emissionRate": 500, "lifetime": [10, 10], "maxParticles": 60)");
  world.StepSeconds(1);
  EXPECT_EQ(capped.particleCount(), 60);
}

TEST(ParticleSystemTest, StopPlayAndANonLoopingRunEnd) {
  TestWorld world;
  auto& ps = Load(world, R"("emissionRate": 30, "lifetime": [1, 1])");
  world.StepSeconds(0.5);
  int alive = ps.particleCount();
  ASSERT_GT(alive, 0);
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  world.Step();
  EXPECT_LE(ps.particleCount(), alive) << "no new particles after Stop";
  EXPECT_GT(ps.particleCount(), 0) << "the living ones finish their lives";
  world.StepSeconds(1.1);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  world.Step(10);
  EXPECT_GT(ps.particleCount(), 0);
  // No step follows, so the living particles must go within the call itself.
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0);

  auto& once = Load(world, R"("playOnAwake": false, "looping": false, "duration": 0.5, "emissionRate": 20,
    "lifetime": [0.2, 0.2])");
  world.StepSeconds(1);
  EXPECT_EQ(once.particleCount(), 0) << "not played on awake";
  EXPECT_TRUE(once.InvokeMethod("Play", {}));  // as an event list would call it
  world.StepSeconds(0.3);
  EXPECT_TRUE(once.isPlaying());
  world.StepSeconds(0.3);
  EXPECT_FALSE(once.isPlaying()) << "a run that does not loop ends after its duration";
  // Particles emitted near 0.5 s live until about 0.7 s, so some can still be alive at 0.6 s.
  // Deactivating has to clear them without a step.
  world.scene().Find("Fx")->SetActive(false);
  EXPECT_EQ(once.particleCount(), 0);
}

TEST(ParticleSystemTest, GravitySizeAndColourChangeOverLife) {
  TestWorld world;
  auto& ps = Load(world, R"("playOnAwake": false, "speed": [0, 0], "lifetime": [2, 2], "gravity": 1, "size": [0.2, 0.2],
    "endSize": 3, "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0], "shape": "point")");
  world.Step();
  ps.Emit(1);
  world.StepSeconds(1);
  ASSERT_EQ(ps.particleCount(), 1);
  const auto& p = ps.particles()[0];
  EXPECT_NEAR(p.position.y, 1 - 0.5f * 9.81f, 0.2f);  // fell for a second from y = 1
  // At age 1 of 2 the factor is 1 + (3 - 1) * 0.5 = 2, so the size is 0.4.
  EXPECT_NEAR(ps.SizeOf(p), 0.2f * 2, 1e-2f);         // halfway from 1x to 3x
  glm::vec4 c = ps.ColorOf(p);
  EXPECT_NEAR(c.r, 0.5f, 1e-2f);
  EXPECT_NEAR(c.b, 0.5f, 1e-2f);
  EXPECT_NEAR(c.a, 0.5f, 1e-2f);
}

TEST(ParticleSystemTest, WorldParticlesStayBehindAMovingEmitterLocalOnesGoWithIt) {
  TestWorld world;
  for (const char* space : {"world", "local"}) {
    auto& ps = Load(world, std::string(R"("playOnAwake": false, "speed": [0, 0], "lifetime": [5, 5], "shape": "point",
      "simulationSpace": ")") + space +
                               "\"");
    world.Step();
    ps.Emit(1);
    world.scene().Find("Fx")->transform().SetPosition({10, 1, 0});
    world.Step();
    glm::vec3 p = ps.particles()[0].position;
    // Stored positions are in the simulation space, so local ones are transformed before both
    // cases are compared in world space.
    glm::vec3 worldPos = ps.localSpace() ? ps.transform().TransformPoint(p) : p;
    EXPECT_NEAR(worldPos.x, std::string(space) == "world" ? 0.0f : 10.0f, 1e-4f) << space;
  }
}

}  // namespace
