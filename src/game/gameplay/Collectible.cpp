/*
 * Keeps one pickup's taken_ flag, its bit in CollectibleTracker and its visible look in step.
 * OnStart reads the flag from the tracker; afterwards a player's entry or a rewind's RestoreState
 * changes all three together. Only the entry plays the chime and publishes the event, so playback
 * stays silent.
 */
#include "game/gameplay/Collectible.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/gameplay/CollectibleTracker.h"

ENGINE_REGISTER_COMPONENT(Collectible);

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
constexpr int kWaiting = 1;
constexpr int kTaken = 0;
}  // namespace

void Collectible::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_Number", m_Number);
  f("m_Look", m_Look);
  f("m_FoundLook", m_FoundLook);
  f("m_Chime", m_Chime);
  // CollectibleTracker maps a number outside this range to no bit, so such a pickup could be taken
  // without being recorded.
  f.Require(m_Number >= 1 && m_Number <= CollectibleTracker::kPerLevel, "m_Number",
            "must be 1 to " + std::to_string(CollectibleTracker::kPerLevel));
}

void Collectible::OnStart() {
  TimeRewindable::OnStart();
  // At the start step, after the level's tracker has begun (or carried over) the attempt.
  foundBefore_ = CollectibleTracker::FoundInAClear(m_Number);
  // Taken before a revive reloaded the level: it stays taken in this attempt.
  taken_ = CollectibleTracker::TakenInThisAttempt(m_Number);
  Show(!taken_);
}

// At most one look is active: with waiting true and foundBefore_ true, m_Look goes off and
// m_FoundLook on. An unset reference is skipped.
void Collectible::Show(bool waiting) {
  if (engine::SceneObject* look = m_Look.get()) look->SetActive(waiting && !foundBefore_);
  if (engine::SceneObject* glass = m_FoundLook.get()) glass->SetActive(waiting && foundBefore_);
}

void Collectible::OnTriggerEnter(engine::Collider& other) {
  if (taken_ || Globals::s_Rewinding || !other.object().CompareTag("Player")) return;
  // Set before anything else, so another of the player's colliders entering later stops at the
  // check above.
  taken_ = true;
  Show(false);
  if (engine::AudioSource* chime = m_Chime.get()) chime->Play();
  CollectibleTracker::Take(m_Number);
  GlobalEvents::ExecuteEvent(EventsRegister::COLLECTIBLE_FOUND, &object(), EventParam(m_Number));
}

int Collectible::GetState() { return taken_ ? kTaken : kWaiting; }

void Collectible::RestoreState(int state) {
  const bool taken = state == kTaken;
  if (taken == taken_) return;
  taken_ = taken;
  if (taken)
    CollectibleTracker::Take(m_Number);
  else
    CollectibleTracker::Untake(m_Number);
  Show(!taken);
}
