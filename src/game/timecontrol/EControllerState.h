// The rewind controller's mode, handed to every rewindable when a rewind begins and ends.
#pragma once

enum class EControllerState : int {
  REWINDING = 0,
  RECORDING = 1,
};
