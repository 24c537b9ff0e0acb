/*
 * Holds the one clock state, written through state() and read by the getters. While inPhysicsStep
 * is set, deltaTime() and time() switch to the fixed-step values.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {
namespace {
Time::State g_state;
}

Time::State& Time::state() { return g_state; }
void Time::Reset() { g_state = State{}; }

float Time::deltaTime() { return g_state.inPhysicsStep ? g_state.fixedDeltaTime : g_state.deltaTime; }
float Time::unscaledDeltaTime() { return g_state.unscaledDeltaTime; }
float Time::fixedDeltaTime() { return g_state.fixedDeltaTime; }
float Time::timeScale() { return g_state.timeScale; }
// WaitSeconds reads state().time instead, so its waits use the frame clock even when begun in a
// physics step.
double Time::time() { return g_state.inPhysicsStep ? g_state.fixedTime : g_state.time; }
double Time::unscaledTime() { return g_state.unscaledTime; }
double Time::fixedTime() { return g_state.fixedTime; }
double Time::realtimeSinceStartup() { return g_state.realtime; }
int64_t Time::frameCount() { return g_state.frameCount; }
int64_t Time::physicsStepCount() { return g_state.physicsStepCount; }
float Time::maximumDeltaTime() { return g_state.maximumDeltaTime; }
bool Time::inPhysicsStep() { return g_state.inPhysicsStep; }

// A negative scale becomes 0, and so does NaN, because std::max keeps its first argument when the
// comparison fails.
void Time::SetTimeScale(float scale) { g_state.timeScale = std::max(0.0f, scale); }
void Time::SetFixedDeltaTime(float step) { g_state.fixedDeltaTime = std::max(0.0001f, step); }
void Time::SetMaximumDeltaTime(float cap) { g_state.maximumDeltaTime = std::max(0.0001f, cap); }

}  // namespace engine
