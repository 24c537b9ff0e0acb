// The level's game state.
#pragma once

// Pins each state to a number; GeneralCanvas passes them as int.
enum class EGameState : int {
  INITIALIZING = 0,
  FADE_IN_OUT = 1,
  LEVEL_OVERVIEW = 2,
  COUNT_DOWN = 3,
  RUNNING = 4,
  PAUSED = 5,
  GAME_OVER = 6,
  DEAD = 7,
  LEVEL_CLEARED = 8,
};
