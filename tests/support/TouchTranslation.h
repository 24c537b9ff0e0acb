// An input script written for the keyboard turned into what a thumb does on the touch layer of a
// loaded level: a press or release of a named button becomes a finger down or up on the touch
// button bound to that button's record of the character's input, the movement axes a thumb held on
// the stick at that deflection (pushed out from the centre at a thumb's speed, lifted when the
// axes go back to zero), the look axes a swipe across the camera area moving as far each frame as
// the camera needs to turn as much. Taps and other pointer actions stay as they are.
//
// What a thumb cannot do (a raw key, an axis or button with nothing on the touch layer, such as
// walking slowly) is listed in `errors`, each naming the action and its line; the rest is still
// translated.
#pragma once

#include <string>
#include <vector>

namespace engine {
class InputScript;
class Scene;
}  // namespace engine

namespace testing_support {

struct TouchTranslation {
  std::string text;                 // the translated script, as script-file JSON with frame stamps
  std::vector<std::string> errors;  // e.g. "press \"Walk\" at line 7: no touch button is bound to it"
};

// `scene` is loaded with touch controls on and not yet stepped (its controls are still shown);
// `frameDt` is the length of the run's frames, which turns the script's time stamps into frames.
TouchTranslation TranslateToTouch(const engine::InputScript& script, engine::Scene& scene, double frameDt);

}  // namespace testing_support
