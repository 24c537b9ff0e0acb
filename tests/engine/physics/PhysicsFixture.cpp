/*
 * Runs whole world frames until the physics step count has risen by at least `steps`.
 */
#include "PhysicsFixture.h"

#include "engine/core/Time.h"

namespace physics_test {

void PhysicsTest::StepPhysics(int steps) {
  int64_t target = engine::Time::physicsStepCount() + steps;
  while (engine::Time::physicsStepCount() < target) world.Step();
}

}  // namespace physics_test
