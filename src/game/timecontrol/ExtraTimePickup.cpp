/*
 * Turns the character's contact into seconds on its clock, in a way a rewind can undo. OnCreate
 * settles the amount from the text and subscribes to rewind ends; a trigger entry accepted by the
 * stays, or one found due after a rewind, goes to Collect. Collect hides the object and queues it
 * for destruction, and RestoreState takes both back.
 */
#include "game/timecontrol/ExtraTimePickup.h"

#include <cctype>
#include <charconv>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextMesh3D.h"
#include "game/events/Globals.h"
#include "game/flow/SFXController.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(ExtraTimePickup);

namespace {
constexpr int kShown = 1;

// The whole number the text holds (blanks around it allowed), or false.
bool ParseSeconds(const std::string& text, int& out) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // std::from_chars accepts no leading plus sign, so it is skipped here: " +15 " gives 15, while
  // "15s" fails because a character is left over.
  if (b < e && text[b] == '+') ++b;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, value);
  if (ec != std::errc() || end != text.data() + e || b == e) return false;
  out = value;
  return true;
}
}  // namespace

void ExtraTimePickup::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_ExtraTime", m_ExtraTime);
  f("m_TextData", m_TextData);
}

void ExtraTimePickup::OnCreate() {
  stays_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    if (then == CharacterStays::Then::Entering && character_) Collect(*character_);
  });
  engine::TextMesh3D* text = m_TextData.get();
  if (!text) return;
  // A text left empty (the time pickup template's) shows the seconds the pickup gives.
  if (text->text.empty()) {
    text->text = std::to_string(m_ExtraTime);
    return;
  }
  // m_ExtraTime is written only on success, so a bad text leaves the value it had before.
  if (!ParseSeconds(text->text, m_ExtraTime))
    engine::Log::Error("ExtraTimePickup on \"" + object().name() + "\": the text \"" + text->text +
                       "\" of m_TextData is not a whole number of seconds; it gives " + std::to_string(m_ExtraTime));
}

void ExtraTimePickup::OnTriggerEnter(engine::Collider& other) {
  // Remembered before the stays can refuse the entry, because one made during a rewind may fall
  // due later, when no collider is at hand to collect with.
  if (other.object().CompareTag("Player")) character_ = &other.object();
  if (stays_.Enter(other.object())) Collect(other.object());
}

void ExtraTimePickup::OnTriggerExit(engine::Collider& other) { stays_.Leave(other.object()); }

void ExtraTimePickup::Collect(engine::SceneObject& by) {
  if (SFXController* sfx = SFXController::mInstance.get()) sfx->PlaySFX(ESFXID::TIME_PICK_UP, false);
  if (CountdownTimer* clock = by.GetComponent<CountdownTimer>()) clock->AddTime(m_ExtraTime);
  isMarkedToDestroy = true;
  if (TimeRewindController* controller = mController.get()) controller->AddForDestruction(*this);
  object().SetActive(false);
}

int ExtraTimePickup::GetState() { return object().activeSelf() ? kShown : DESTRUCTION_STATE; }

void ExtraTimePickup::RestoreState(int state) {
  // A hidden sample changes nothing; a shown one cancels the queued destruction before the object
  // is activated again.
  if (state != kShown) return;
  if (TimeRewindController* controller = mController.get()) controller->RemoveFromDestruction(*this);
  isMarkedToDestroy = false;
  if (!object().activeSelf()) object().SetActive(true);
}
