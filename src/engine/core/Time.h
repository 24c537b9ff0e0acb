// Game time as components see it. Frame hooks read the scaled frame time; inside a physics step
// deltaTime() is the fixed step. A headless run advances by a fixed frame time, and real time is
// then the sum of unscaled frame times, so a run is deterministic.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime();  // scaled; the fixed step inside a physics step
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  // The clocks grow without bound, so they are handed out in double: a float keeps only 1/64 s
  // after 36 hours of play, and a scene would play differently late in a long session.
  static double time();  // scaled game time since start-up (the fixed-step clock inside a step)
  static double unscaledTime();
  static double fixedTime();  // the physics clock: sum of the fixed steps taken
  static double realtimeSinceStartup();
  static int64_t frameCount();  // frames since start-up; 0 during the first frame
  static int64_t physicsStepCount();
  static float maximumDeltaTime();  // cap on one frame's scaled delta
  static bool inPhysicsStep();

  static void SetTimeScale(float scale);
  static void SetFixedDeltaTime(float step);
  static void SetMaximumDeltaTime(float cap);

  // The engine's clock, advanced by the frame loop.
  struct State {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtime = 0;
    int64_t frameCount = 0;
    int64_t physicsStepCount = 0;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inPhysicsStep = false;
  };
  static State& state();
  static void Reset();
};

}  // namespace engine
