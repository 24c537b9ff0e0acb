// The tutorial's message box: a header, a text, an optional reference image and an OK button.
// Opening it freezes the player's input (EVENT_DISABLE_INPUT) and closing it gives it back; OK
// on a message that ends the tutorial stores "SKIP_TUTORIAL" and goes on to the level selection.
// The box is its own object: shown while open, hidden otherwise.
#pragma once

#include <string>
#include <vector>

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

 private:
  void ShowImage(int refIndex);
};
