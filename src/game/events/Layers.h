// The physics layers of the project by name (assets/project.json's "layers": a level's geometry
// sits on them, and scene files give their numbers), and the layer masks the game's code is built
// from. A mask here is a default a tuned field starts from or what a query is made against; the
// meaning of each layer for level design is in DESIGN.md's "Levels".
#pragma once

#include <cstdint>

namespace Layers {

inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
// Without a name in the project: kept out of what blocks a grab or a climb-up.
inline constexpr int NotAnObstacle = 13;
inline constexpr int Ground = 14;  // also the wall faces under braced ledges
inline constexpr int Player = 15;
inline constexpr int Props = 16;
inline constexpr int LowerClimb = 17;  // what the vault, step up and lower climb go over
inline constexpr int Ledge = 18;
inline constexpr int LedgeAlt = 19;
inline constexpr int Ladder = 20;
inline constexpr int Continuation = 21;  // carries a ledge on round a corner, for the side probe only
inline constexpr int Slide = 22;         // the slide finds it by its name, "Slide"
inline constexpr int WallRun = 25;
inline constexpr int ClimbableWall = 26;

// The mask of one or more layers.
template <class... L>
constexpr int32_t Mask(L... layers) {
  return static_cast<int32_t>(((1u << layers) | ...));
}

inline constexpr int32_t AllButPlayer = ~Mask(Player);
// What the character stands on, and what its feet rest on when braced.
inline constexpr int32_t Footing = Mask(Default, Ground, Props, LowerClimb, Ledge, LedgeAlt, Ladder);
// The ledges a hanging character holds.
inline constexpr int32_t Ledges = Mask(Ledge, LedgeAlt);
// What the climb jump predicts a launch to: lower climbs, ledges and ladders.
inline constexpr int32_t ClimbJumpTargets = Mask(LowerClimb, Ledge, LedgeAlt, Ladder);
// What blocks a grab or a climb-up: everything but the character and the see-through layers.
inline constexpr int32_t ClimbObstacles = ~Mask(TransparentFX, NotAnObstacle, Player);
// Ceilings a crouch stays under; the crawl's leave out the lower climbs.
inline constexpr int32_t CrouchCeilings = Mask(Default, Ground, LowerClimb, Ledge, LedgeAlt, WallRun);
inline constexpr int32_t CrawlCeilings = Mask(Default, Ground, Ledge, LedgeAlt, WallRun);
}  // namespace Layers
