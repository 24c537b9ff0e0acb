// The level clock. It sits on the character's object, counts the remaining seconds down while the
// game is RUNNING and the player has control (not while a message holds the player still) and
// shows them, as whole seconds, on a 3D text the character carries on its back. Hurts take time off
// (EVENT_DAMAGE_IMPACT carries the seconds), pickups add time, each with a floating "-N" or "+N"
// mark from the shared pool; at zero the clock stops and publishes
// ON_RAN_OUT_OF_TIME once. Its value is handed over a revive: saved on DO_SETUP_FOR_REVIVE and
// given back (or topped up by 30 s when under 30 s) on REVIVE_PLAYER_ON_SPAWN_POSITION.
//
// A rewindable object whose state is the remaining whole seconds: a rewind gives back the time
// spent, less the fraction (12.7 s recorded comes back as 12 s; a sample of the last second
// keeps the fraction left, so a rewind never runs the clock out). The clock holds during a
// rewind; the controller sets it back each rewind frame, so the shown time climbs back. Its detail
// is the time to the fraction: when the rewind ends the clock reads what it read at that moment.
//
// Its own start step replaces the base one: it leaves the body, collider, clip player and sound
// of the character's object to the character, and only remembers the parent, so that a rewind
// re-attaches the character where it was.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class SceneObject;
class TextMesh3D;
}  // namespace engine

class CountdownTimer : public TimeRewindable {
 public:
  // Marks in the clock's pool.
  static constexpr int kMarkPoolSize = 10;
  // A revive with less than this left adds it to the level's starting time instead.
  static constexpr float kReviveTopUp = 30.0f;
  // Metres between the clock's digits and a mark's as it appears.
  static constexpr float kMarkGap = 0.1f;

  engine::Ref<engine::TextMesh3D> m_Timer;  // shows the remaining whole seconds
  float m_RemainingTime = 60.0f;            // seconds; the level's starting time in the file
  bool isGameRunning = false;               // the clock runs only while the game is RUNNING
  // The template of the floating mark: an (inactive) object carrying a TimeOpText.
  engine::Ref<engine::SceneObject> m_TimerOpText;
  glm::vec4 m_DeductionColor{1.0f, 0.3f, 0.25f, 1.0f};
  glm::vec4 m_AddColor{0.35f, 1.0f, 0.45f, 1.0f};

  // A "-units" mark, then the time less `units`, not below 0.
  void DeductTime(int units);
  // A "+extraTime" mark, then the time plus `extraTime`.
  void AddTime(int extraTime);

  // The remaining whole seconds, truncated toward zero.
  int GetState() override;
  void RestoreState(int state) override;
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override { detail.SetFloat(0, m_RemainingTime); }
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void SpawnMark(const glm::vec4& color, const std::string& text);
  void ShowTime();

  bool inputHeld_ = false;  // the player's input is switched off (EVENT_DISABLE_INPUT)
};
