// The in-level pause dialog's own buttons: resume (closes the dialog, and the canvas eases time
// back up), restart the level from its start, and home. The dialog's middle holds a slot
// ("Content") for the settings panel's switches and slider.
#pragma once

#include "engine/core/Component.h"

class PauseDialog : public engine::Component {
 public:
  void OnResumeButton();
  void OnRestartButton();
  void OnHomeButton();

  void Describe(engine::Fields& f) override;
};
