/*
 * Refreshes the clock and the rewind count by polling the timer, the stored preferences and
 * TimeRewindController each frame, so no event has to announce a change. Each read-out is optional
 * and is skipped when its reference is missing.
 */
#include "game/flow/LevelHud.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Text.h"
#include "game/events/Globals.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(LevelHud);

void LevelHud::Describe(engine::Fields& f) {
  f("m_Clock", m_Clock);
  f("m_Rewinds", m_Rewinds);
  f("m_RewindGroup", m_RewindGroup);
  f("m_Timer", m_Timer);
}

void LevelHud::OnStart() {
  if (!m_Timer) m_Timer = scene().FindObjectOfType<CountdownTimer>();
}

void LevelHud::OnFrame() {
  if (m_Clock && m_Timer) {
    // Whole seconds as the clock over the character counts them.
    const int seconds = static_cast<int>(std::max(0.0f, m_Timer->m_RemainingTime));
    // The fraction is cut off, so 65.8 s shows "1:05", and the red colour starts as soon as the
    // time falls below 11 s, when the display reads 0:10.
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    m_Clock->text = text;
    m_Clock->color = seconds <= 10 ? glm::vec4(1.0f, 0.35f, 0.3f, 1.0f) : glm::vec4(1.0f);
  }
  const bool unlocked = engine::Preferences::GetInt(Globals::TIME_REWIND_ENABLED) == 1;
  // The unlock is read every frame, but the group is switched only when its state differs.
  if (m_RewindGroup && m_RewindGroup->activeSelf() != unlocked) m_RewindGroup->SetActive(unlocked);
  if (m_Rewinds) m_Rewinds->text = std::to_string(TimeRewindController::RewindsLeft());
}
