// The simulated advert on screen: a full-screen panel over everything, with what is showing, a
// countdown to the video's end (the reward, for a rewarded video) and a close button. Closing a
// rewarded video before its end forgoes the reward. The pause key (Escape, the gamepad's start,
// the phone's back key) closes it too. While an advert is on screen the game holds still, as a
// phone pauses a game under a full-screen advert: the time scale is 0 until it closes.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class AdvertOverlay : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> m_Panel;  // shown while an advert is on screen
  engine::Ref<engine::Text> m_Title;
  engine::Ref<engine::Text> m_Countdown;
  engine::Ref<engine::Image> m_Progress;  // fills as the video plays
  std::string m_CloseInput = "Pause";

  void OnCloseButton();

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  void HoldGame(bool hold);

  bool holding_ = false;
  float heldScale_ = 1.0f;
};
