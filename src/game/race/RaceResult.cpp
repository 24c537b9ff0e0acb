/*
 * Fills the race card from the result RaceController leaves at the finish, then reveals it.
 * Enabling hides the card and re-arms a one-shot latch; each frame then polls until a result
 * exists and the level-cleared screen has moved past its clear-time state. Show reads that result
 * once, so later changes to it do not reach the card until the component is enabled again.
 */
#include "game/race/RaceResult.h"

#include <cstdio>

#include "engine/animation/Animation.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelCleared.h"
#include "game/race/MedalLook.h"
#include "game/race/RaceController.h"
#include "game/race/RaceRecords.h"

ENGINE_REGISTER_COMPONENT(RaceResult);

void RaceResult::Describe(engine::Fields& f) {
  f("m_Race", m_Race);
  f("m_Cleared", m_Cleared);
  f("m_Card", m_Card);
  f("m_Medal", m_Medal);
  f("m_MedalName", m_MedalName);
  f("m_NewBest", m_NewBest);
  f("m_Best", m_Best);
  f("m_Next", m_Next);
}

void RaceResult::OnEnable() {
  shown_ = false;
  if (m_Card) m_Card->SetActive(false);
}

void RaceResult::OnFrame() {
  if (shown_ || !m_Race || !m_Race->result()) return;
  // With the clear time's row: the card speaks of that time.
  const bool clearTimeShown = !m_Cleared || static_cast<int>(m_Cleared->currentState) >
                                                static_cast<int>(LevelCleared::EState::ANIMATING_CLEAR_TIME);
  if (clearTimeShown) Show();
}

// Dereferences m_Race and its result unchecked, so call it only after OnFrame's guard has passed.
void RaceResult::Show() {
  shown_ = true;
  const RaceController::Result& r = *m_Race->result();
  const bool medals = r.clean && r.marks;
  if (m_Medal) m_Medal->color = MedalLook::Color(r.medal);
  if (m_MedalName)
    m_MedalName->text = !r.clean ? "NOT TIMED" : r.medal == EMedal::NONE ? "NO MEDAL" : LevelMedals::Name(r.medal);
  if (m_NewBest) m_NewBest->SetActive(r.clean && r.newBest);
  if (m_Best) {
    if (!r.clean)
      m_Best->text = "a revive stops the clock";
    else if (r.newBest)
      m_Best->text = r.previousBest ? "was " + RaceRecords::FormatTime(*r.previousBest) : "your first best";
    else
      m_Best->text = r.best ? "best " + RaceRecords::FormatTime(*r.best) : "";
  }
  if (m_Next) {
    // Cleared first, so an untimed clear or a level without marks leaves the line empty.
    m_Next->text.clear();
    if (medals) {
      const EMedal next = LevelMedals::Next(r.medal);
      if (next == EMedal::NONE) {
        m_Next->text = "the top medal";
      } else {
        char text[64];
        // A clear of 24.33 with the next mark at 22.91 gives 1.42.
        std::snprintf(text, sizeof text, "%.2f s faster for %s", r.time - r.marks->MarkOf(next),
                      LevelMedals::Name(next));
        m_Next->text = text;
      }
    }
  }
  // Comes last, so the card appears with its texts already filled.
  if (m_Card) {
    m_Card->SetActive(true);
    if (auto* pop = m_Card->GetComponent<engine::Animation>()) pop->Play();
  }
}
