/*
 * Chooses between an entry's ordinary and touch variants at each call; text and picture fall back
 * separately, so an entry may replace just one of them.
 */
#include "game/tutorial/TutorialData.h"

#include "game/character/input/MobileInputController.h"

namespace {
bool OnTouch() { return Varnhal::ThirdPersonSystem::MobileInputController::TouchControlsEnabled(); }
}  // namespace

const std::string& TutorialData::MessageForPlayer() const {
  return !touchMessage.empty() && OnTouch() ? touchMessage : message;
}

int TutorialData::RefIndexForPlayer() const { return touchRefIndex != -2 && OnTouch() ? touchRefIndex : refIndex; }
