// The game-over dialog: it pops in, and offers a revive with a stored life ("LIVES" above 0) or,
// with none left, with a rewarded advert; it also leads home or restarts the level from its
// start. An advert asked for before one has loaded does nothing but say so on the dialog.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animation;
class Text;
}  // namespace engine

class DeadDialog : public engine::Component {
 public:
  static inline const std::string KEY_LIVES = "LIVES";

  engine::Ref<engine::Animation> animator;    // plays the pop-in "scale_down"
  engine::Ref<engine::SceneObject> AdParent;  // the advert-revive buttons
  engine::Ref<engine::SceneObject> UseLife;   // the use-a-life button
  engine::Ref<engine::Text> m_AdStatus;       // a line under the advert button (optional)

  void OnLifeDeduct();
  void OnWatchAdForRevive();
  void OnHomeBtn();
  void OnContinueBtn();

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  bool askedTooEarly_ = false;
};
