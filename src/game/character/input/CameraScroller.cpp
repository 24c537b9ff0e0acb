#include "game/character/input/CameraScroller.h"

#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::CameraScroller);

namespace {
constexpr int kNoFinger = -2;  // pointer ids are -1 (mouse) and up
}

void CameraScroller::OnStart() {
  const float stored = engine::Preferences::GetFloat(SLIDER, std::numeric_limits<float>::quiet_NaN());
  if (std::isfinite(stored)) {
    m_XSenstivity = m_YSenstivity = stored;
    return;
  }
  // Absent, or not a number the settings slider could have written (an int from a hand-edited file
  // reads as absent): start from the default and keep it.
  if (engine::Preferences::HasKey(SLIDER))
    engine::Log::Error(engine::Preferences::FilePath() + ": \"" + SLIDER +
                       "\" is not a camera sensitivity; it is reset to 0.2");
  m_XSenstivity = m_YSenstivity = kDefaultSensitivity;
  engine::Preferences::SetFloat(SLIDER, kDefaultSensitivity);
  engine::Preferences::Save();
}

void CameraScroller::OnPointerDown(const engine::PointerEventData& data) {
  if (finger_ == kNoFinger) finger_ = data.pointerId;
}

void CameraScroller::OnDrag(const engine::PointerEventData& data) {
  // A finger held while the area was hidden turns the camera again once it is shown.
  if (finger_ == kNoFinger) finger_ = data.pointerId;
  if (data.pointerId != finger_) return;
  // Several moves may arrive in one frame: the look input is the frame's whole drag.
  const int64_t frame = engine::Time::frameCount();
  if (frame != dragFrame_) frameDrag_ = glm::vec2(0.0f);
  dragFrame_ = frame;
  frameDrag_ += data.delta;
  SetLook({m_XSenstivity * frameDrag_.x, m_YSenstivity * frameDrag_.y});
  looking_ = true;
}

void CameraScroller::OnPointerUp(const engine::PointerEventData& data) {
  if (data.pointerId != finger_) return;
  finger_ = kNoFinger;
  SetLook({0.0f, 0.0f});
  looking_ = false;
}

// A drag's look input serves the frame it came in and the next one (a touch screen may report fewer
// moves than the game draws frames), then stops: a resting finger must not keep the camera spinning
// at the last drag's rate.
void CameraScroller::OnLateFrame() {
  if (!looking_ || dragFrame_ == engine::Time::frameCount()) return;
  SetLook({0.0f, 0.0f});
  looking_ = false;
}

void CameraScroller::OnDisable() {
  finger_ = kNoFinger;
  if (looking_) SetLook({0.0f, 0.0f});
  looking_ = false;
}

void CameraScroller::SetLook(glm::vec2 look) {
  if (InputManager* input = m_InputManager.get()) input->SetTouchScrollView(look);
}

}  // namespace Varnhal::ThirdPersonSystem
