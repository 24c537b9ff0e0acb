#include "game/tutorial/TutorialData.h"

#include "game/character/input/MobileInputController.h"

const std::string& TutorialData::MessageForPlayer() const {
  if (!touchMessage.empty() && Varnhal::ThirdPersonSystem::MobileInputController::TouchControlsEnabled())
    return touchMessage;
  return message;
}
