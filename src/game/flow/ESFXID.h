// The interface sounds, as indices into the sound-effect controller's clip list.
#pragma once

enum class ESFXID : int {
  BUTTON_FORWARD = 0,
  BUTTON_BACKWORD = 1,
  SCROLLING = 2,
  SETTINGS_DIALOG = 3,
  SLAM = 4,
  TIME_PICK_UP = 5,
};
