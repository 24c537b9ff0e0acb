/*
 * Blends the free-look cameras under this object between their own orbit settings and a holding
 * set, and turns them towards the back of a climbing character. OnStart records each camera's
 * settings; OnLateFrame then rewrites both camera fields from that record every frame, so a value
 * set elsewhere later does not last. Blend weight and swing flag are kept per camera, since each
 * may follow a different target.
 */
#include "game/camera/CameraHoldFraming.h"

#include <cmath>

#include "engine/camera/FreeLookCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/DropToClimbAbility.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/WallClimb.h"

ENGINE_REGISTER_COMPONENT(CameraHoldFraming);

namespace math = engine::math;
using namespace Varnhal::ThirdPersonSystem;

void CameraHoldFraming::Describe(engine::Fields& f) {
  f("m_HoldTargetOffset", m_HoldTargetOffset);
  f("m_HoldMinimumDistance", m_HoldMinimumDistance);
  f("m_EaseTime", m_EaseTime);
  f("m_SwingFrom", m_SwingFrom);
  f("m_SwingTo", m_SwingTo);
  f("m_SwingTime", m_SwingTime);
  if (f.reading()) {
    f.Require(m_HoldMinimumDistance >= 0, "m_HoldMinimumDistance", "must not be negative");
    f.Require(m_EaseTime >= 0 && m_SwingTime >= 0, "m_EaseTime", "times must not be negative");
    // An offset is at most 180 degrees in size, so an m_SwingFrom of 180 means that a swing never
    // starts.
    f.Require(m_SwingTo >= 0 && m_SwingTo <= m_SwingFrom && m_SwingFrom <= 180, "m_SwingFrom",
              "must lie between m_SwingTo (at least 0) and 180 degrees");
  }
}

bool CameraHoldFraming::HoldsOn(const ThirdPersonSystem& character) {
  const ThirdPersonAbility* a = character.ActiveAbility();
  using namespace ClimbingSystem;
  // Casting a null pointer gives null, so a character with no active ability is not holding.
  // Subclasses of the listed abilities count as holding.
  return dynamic_cast<const ClimbingAbility*>(a) || dynamic_cast<const LadderAbility*>(a) ||
         dynamic_cast<const WallClimb*>(a) || dynamic_cast<const DropToClimbAbility*>(a) ||
         dynamic_cast<const ClimbJump*>(a);
}

// The record must be taken before Frame changes the cameras: taken during a hold, it would make
// the raised framing the camera's own.
void CameraHoldFraming::OnStart() {
  framed_.clear();
  for (engine::FreeLookCamera* camera : object().GetComponentsInChildren<engine::FreeLookCamera>(true))
    framed_.push_back({camera, camera->m_TargetOffset, camera->m_MinimumDistanceFromTarget});
}

void CameraHoldFraming::OnLateFrame() {
  const float dt = engine::Time::deltaTime();
  for (Framed& f : framed_)
    if (f.camera) Frame(f, dt);
}

namespace {
// The share of the way to go in `dt` for a time constant of `time` (all of it for no time).
float Ease(float dt, float time) { return time > 0.0f ? 1.0f - std::exp(-dt / time) : 1.0f; }
}  // namespace

void CameraHoldFraming::Frame(Framed& f, float dt) {
  engine::FreeLookCamera& camera = *f.camera;
  const engine::Transform* follow = camera.Follow();
  const ThirdPersonSystem* character = follow ? follow->object().GetComponent<ThirdPersonSystem>() : nullptr;
  // When this is true, follow is not null, which the heading read below relies on. With no target
  // or a disabled character the framing eases back to the base.
  const bool holding = character && character->enabled() && HoldsOn(*character);

  // Covers a share of the remaining gap, so the pace does not depend on the frame rate and a hold
  // can end midway without a jump: with 0.25 s, a frame of 0.02 s covers about 8 % of what is
  // left.
  f.hold += ((holding ? 1.0f : 0.0f) - f.hold) * Ease(dt, m_EaseTime);
  camera.m_TargetOffset = math::Lerp(f.baseOffset, m_HoldTargetOffset, f.hold);
  camera.m_MinimumDistanceFromTarget = f.baseMinimumDistance + (m_HoldMinimumDistance - f.baseMinimumDistance) * f.hold;

  // The character faces the wall it holds: behind it is its own heading.
  const float off = holding ? math::DeltaAngle(camera.m_XAxis.Value, follow->eulerAngles().y) : 0.0f;
  const bool turning = std::fabs(camera.m_XAxis.m_InputAxisValue) > 1e-3f;
  // Two thresholds keep the swing from flickering at one angle. With 90 and 45, an offset of 100
  // starts it, 60 keeps a running swing going but starts none, and 45 ends it.
  if (!holding || turning)
    f.swinging = false;
  else if (std::fabs(off) > m_SwingFrom)
    f.swinging = true;
  else if (std::fabs(off) <= m_SwingTo)
    f.swinging = false;
  if (!f.swinging) return;
  camera.m_XAxis.Value += off * Ease(dt, m_SwingTime);
  camera.m_XAxis.Validate();
}
