// One message of a tutorial station: its title and text, how long it stays before the next one,
// whether the OK button shows with it, which reference image it shows (-1 keeps the current one)
// and whether pressing OK ends the tutorial. touchMessage, when set, replaces the text for a
// player on the touch controls, so each message names the controls the player has; touchRefIndex,
// when not -2, is the picture for that player.
#pragma once

#include <string>

#include "engine/core/Fields.h"

struct TutorialData {
  std::string message;
  std::string touchMessage;
  std::string header;
  float delayTime = 0.0f;
  bool shouldShowCloseButton = false;
  int refIndex = -1;
  int touchRefIndex = -2;
  bool exit = false;

  // The text and the picture for the controls in use now.
  const std::string& MessageForPlayer() const;
  int RefIndexForPlayer() const;

  void Describe(engine::Fields& f) {
    f("message", message);
    f("touchMessage", touchMessage);
    f("header", header);
    f("delayTime", delayTime);
    f("shouldShowCloseButton", shouldShowCloseButton);
    f("refIndex", refIndex);
    f("touchRefIndex", touchRefIndex);
    f("exit", exit);
    f.Require(delayTime >= 0, "delayTime", "must not be negative");
    f.Require(refIndex >= -1, "refIndex", "must be -1 (keep the image) or an image index");
    f.Require(touchRefIndex >= -2, "touchRefIndex", "must be -2 (as refIndex), -1 or an image index");
  }
};
