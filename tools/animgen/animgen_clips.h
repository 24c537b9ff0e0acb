// The character's clips, by family, and the shapes they are made of.
#pragma once

#include <vector>

#include "animgen_pose.h"

namespace animgen {

// Standing, walking, running, turning, airborne moves, rolling, strafing, crouching, crawling,
// sliding.
std::vector<ClipPlan> LocomotionClips();
// Ledges, corners, hops, climb-ups, drops, vaults, step-ups, ladders, walls, wall runs.
std::vector<ClipPlan> ClimbingClips();

// Shapes shared by the families.
P Stand();
// Bends both legs so the feet stay under hips lowered by `drop` metres (sets the hips offset).
void Squat(P& p, float drop);
// A walk or run cycle at `phase` (0 to 1; the left foot lands at 0).
struct Gait {
  float thighForward = 25, thighBack = 20, kneeStance = 5, kneeSwing = 40;
  float arm = 18, elbow = 15, elbowSwing = 10, lean = 3, bob = 0.02f, drop = 0.02f, twist = 4;
};
P Cycle(float phase, const Gait& g);
// Hanging from a ledge top 1.5 m above the root: braced (feet on the wall) or free.
P HangShape(bool braced);

}  // namespace animgen
