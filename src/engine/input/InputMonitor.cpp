/*
 * Polls the named buttons and axes once a frame and logs the differences; OnCreate fills an empty
 * list from the input map, and OnFrame then compares axis values with those kept in last_.
 */
#include "engine/input/InputMonitor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::InputMonitor);

void InputMonitor::Describe(Fields& f) {
  f("buttons", buttons);
  f("axes", axes);
}

void InputMonitor::OnCreate() {
  const InputMap& map = Input::map();
  if (buttons.empty())
    for (auto& b : map.buttons()) buttons.push_back(b.name);
  if (axes.empty())
    for (auto& a : map.axes()) axes.push_back(a.name);
  // Parallel to axes by index, so it is sized after the list is filled, and axes must keep its
  // length from here on.
  last_.assign(axes.size(), 0.0f);
}

void InputMonitor::OnFrame() {
  for (const std::string& b : buttons) {
    if (Input::GetButtonDown(b)) Log::Info("input: \"" + b + "\" down");
    if (Input::GetButtonUp(b)) Log::Info("input: \"" + b + "\" up");
  }
  for (size_t i = 0; i < axes.size(); ++i) {
    float v = Input::GetAxis(axes[i]);
    // An exact comparison: an axis resting at 0 from the start logs nothing.
    if (v == last_[i]) continue;
    last_[i] = v;
    Log::Info("input: \"" + axes[i] + "\" = " + Trace::Number(v));
  }
}

}  // namespace engine
