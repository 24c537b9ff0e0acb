// The level's screen overlay. It follows the game state: the skip button during the camera tour,
// the pause button in play, the fade that ends a skipped tour, the darkening behind the game-over
// and level-cleared dialogs. It opens one dialog at a time (pause, level cleared, game over and
// the two ability notices) and runs the pause: while the pause dialog is open it eases the time
// scale down to 0, and back up to 1 once the dialog closes.
//
// The pause key (Escape, the gamepad's start button, the phone's back key) pauses in play and
// closes the pause dialog; the buttons of the open dialog can be stepped through with the arrow
// keys or the d-pad and pressed with Return or the gamepad's A.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animation;
class Button;
class Image;
class Text;
}  // namespace engine

class GeneralCanvas : public engine::Component {
 public:
  enum class EDIALOG : int {
    NONE = -1,
    PAUSE = 0,
    LEVEL_CLEARED = 1,
    GAME_OVER = 2,
    TIME_REWIND_UNLOCKED = 3,
    DOUBLE_JUMP_UNLOCKED = 4,
  };

  int pauseLerpState = -1;       // -1 none, 1 easing down to 0 (pausing), 0 easing up to 1
  float pauseLerpSpeed = 0.01f;  // per rendered frame
  float lerpValue = 0.0f;
  std::vector<engine::Ref<engine::SceneObject>> dialogs;  // indexed by EDIALOG
  engine::Ref<engine::Button> m_SkipLevelButton;
  engine::Ref<engine::Button> m_PauseButton;
  engine::Ref<engine::SceneObject> m_FadeInOut;
  engine::Ref<engine::Animation> m_FadeInOutAnim;  // taken from m_FadeInOut at creation
  engine::Ref<engine::Image> m_FadeInOutImage;     // taken from m_FadeInOut at creation
  engine::Ref<engine::Text> debugText;
  engine::Ref<engine::SceneObject> currentDialog;
  EDIALOG currentDialogID = EDIALOG::NONE;
  // The in-play read-outs (clock, lives, rewinds), shown with the pause button.
  engine::Ref<engine::SceneObject> m_Hud;
  // Named buttons of assets/input.json for the keys above.
  std::string m_PauseInput = "Pause";
  std::string m_SubmitInput = "Submit";
  std::string m_NextInput = "UiNext";
  std::string m_PreviousInput = "UiPrevious";

  void OpenDialog(EDIALOG dialogID);
  void SetFadeAlpha(float alpha);
  void OnPauseButton();

  // The button of the open dialog that the keys would press, or null.
  engine::Button* focusedButton() const;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;

 private:
  void CloseDialog();
  void OnStateChanged(int state);
  void HandleKeys();
  std::vector<engine::Button*> DialogButtons() const;
  void Focus(std::vector<engine::Button*>& buttons, int index);

  int state_ = 0;  // the last game state seen
  int focus_ = -1;
  engine::Ref<engine::SceneObject> focusedDialog_;
  int64_t openedFrame_ = -1;  // the frame the current dialog was opened in
};
