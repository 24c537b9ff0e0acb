// The tutorial's message box: a header, a text, an optional reference image and an OK button.
// Opening it freezes the player's input (EVENT_DISABLE_INPUT) and closing it gives it back; OK
// on a message that ends the tutorial stores "SKIP_TUTORIAL" and goes on to the level selection.
// The box is its own object: shown while open, hidden otherwise.
//
// On the touch controls a message speaks of the joystick and the buttons, so they must be there
// to see: while the box is open they show greyed and out of reach (the player's input stays off),
// and the box takes its place for touch (m_TouchAnchor, m_TouchPosition: at the top, clear of the
// joystick and the buttons at the bottom) instead of covering them.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

class TutorialMessageBox : public engine::Component {
 public:
  engine::Ref<engine::Text> m_HeaderTextComp;
  engine::Ref<engine::Text> m_MessageTextComp;
  engine::Ref<engine::SceneObject> m_CloseBtn;
  bool exitTutorial = false;
  engine::Ref<engine::SceneObject> m_CurrentImageRef;  // the reference image shown now
  std::vector<engine::Ref<engine::SceneObject>> imageRefrences;
  // Where the box goes with the touch controls on: the anchor and pivot (a point of the canvas,
  // (0.5, 1) is the top middle) and its offset from there. Outside the canvas: the box stays put.
  glm::vec2 m_TouchAnchor{-1.0f};
  glm::vec2 m_TouchPosition{0.0f};

  // `delay` is the station's show-up delay, already waited for.
  void Open(float delay, const std::string& header, const std::string& message, bool shouldShowCloseBtn, int refIndex,
            bool exit);
  void SwitchMessage(const std::string& header, const std::string& message, bool shouldShowCloseBtn, int refIndex);
  void Close();
  void OnOK();
  bool isOpen() const;

  // What the OK on an exit message and the skip button both do: the tutorial is done for good.
  static void EndTutorial();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;

 private:
  void ShowImage(int refIndex);
};
