/*
 * Fills a level button once, at creation, from the stored best time; the medal is worked out
 * afresh from that time and the marks in the level's file.
 */
#include "game/race/LevelBestTime.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelElement.h"
#include "game/race/LevelMedals.h"
#include "game/race/MedalLook.h"
#include "game/race/RaceRecords.h"

ENGINE_REGISTER_COMPONENT(LevelBestTime);

void LevelBestTime::Describe(engine::Fields& f) {
  f("levelID", levelID);
  f("m_Time", m_Time);
  f("m_Medal", m_Medal);
  f("m_MedalLetter", m_MedalLetter);
  f.Require(levelID >= 1, "levelID", "must be a level number");
}

void LevelBestTime::OnCreate() {
  const std::string level = LevelElement::SceneOf(levelID);
  // A locked level counts as having no best time, whatever the records hold, and so takes the
  // hidden path below.
  const std::optional<double> best = LevelElement::IsUnlocked(levelID) ? RaceRecords::Best(level) : std::nullopt;
  if (!best) {
    object().SetActive(false);
    return;
  }
  if (m_Time) m_Time->text = RaceRecords::FormatTime(*best);
  std::string error;
  const auto marks = LevelMedals::ReadFromLevelFile(level, &error);
  if (!marks) engine::Log::Error(error);
  // Marks that cannot be read cost only the medal: the time stays shown, the disc is hidden and
  // the letter is empty.
  const EMedal medal = marks ? marks->MedalFor(*best) : EMedal::NONE;
  if (m_Medal) {
    m_Medal->color = MedalLook::Color(medal);
    m_Medal->object().SetActive(medal != EMedal::NONE);
  }
  if (m_MedalLetter) m_MedalLetter->text = MedalLook::Letter(medal);
}
