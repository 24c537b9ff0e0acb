/*
 * Switches the graphics on its own object to match one flag shared by all read-outs.
 */
#include "game/flow/DebugReadout.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

ENGINE_REGISTER_COMPONENT(DebugReadout);
ENGINE_REGISTER_PROCESS_RESET("debug read-outs", [] { DebugReadout::Reset(); })

void DebugReadout::OnStart() { Apply(); }

void DebugReadout::OnFrame() {
  const int64_t frame = engine::Time::frameCount();
  if (s_ToggledFrame != frame && engine::Input::GetKeyDown(kToggleKey)) {
    s_Shown = !s_Shown;
    s_ToggledFrame = frame;
  }
  // Applied every frame, not just on the key press, because another read-out may have taken the
  // press and flipped the shared flag.
  Apply();
}

void DebugReadout::Apply() {
  for (auto& c : object().components())
    if (auto* graphic = dynamic_cast<engine::Graphic*>(c.get())) graphic->SetEnabled(s_Shown);
}
