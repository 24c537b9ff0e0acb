#include "game/character/input/InputManager.h"

#include "engine/camera/CameraBrain.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/AxisInputReceiver.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::InputManager);

namespace {
// Below this the stick points nowhere: a stick springing back, or keys let go.
constexpr float kPointsSomewhere = 0.1f;
}  // namespace

void InputManager::Describe(engine::Fields& f) {
  f("m_Camera", m_Camera);
  f("m_JumpInputName", m_JumpInputName);
  f("m_RollInputName", m_RollInputName);
  f("m_DropInputName", m_DropInputName);
  f("m_TimeRewindInputName", m_TimeRewindInputName);
  f("m_TimeSlowInputName", m_TimeSlowInputName);
  f("m_WalkInputName", m_WalkInputName);
  f("m_InteractInputName", m_InteractInputName);
  f("m_ToggleWeaponInputName", m_ToggleWeaponInputName);
  f("m_RightWeaponInputName", m_RightWeaponInputName);
  f("m_LeftWeaponInputName", m_LeftWeaponInputName);
  f("m_FireInputName", m_FireInputName);
  f("m_ReloadInputName", m_ReloadInputName);
  f("m_ExtraAction01", m_ExtraAction01);
  f("m_ExtraAction02", m_ExtraAction02);
  f("m_ExtraAction03", m_ExtraAction03);
  f("m_HideCursor", m_HideCursor);
}

InputButton* InputManager::GetInputReference(InputReference reference) {
  switch (reference) {
    case InputReference::Jump: return &jumpButton;
    case InputReference::Roll: return &rollButton;
    case InputReference::Walk: return &walkButton;
    case InputReference::TimeSlow: return &timeSlowButton;
    case InputReference::TimeRewind: return &timeRewindButton;
    case InputReference::Drop: return &dropButton;
    case InputReference::Interact: return &interactButton;
    case InputReference::Toggle: return &toggleWeaponButton;
    case InputReference::RightWeapon: return &rightWeaponButton;
    case InputReference::LeftWeapon: return &leftWeaponButton;
    // Callers must handle null here: a MobileButton set to Zoom stays unbound and never writes a
    // record.
    case InputReference::Zoom: return nullptr;
    case InputReference::Fire: return &fireButton;
    case InputReference::Reload: return &reloadButton;
    case InputReference::Action01: return &action01;
    case InputReference::Action02: return &action02;
    case InputReference::Action03: return &action03;
  }
  // The switch has no default label, so a number outside the enum, such as 42, ends up here.
  return &walkButton;
}

void InputManager::OnCreate() {
  manualUpdate = false;
  engine::Input::SetCursorLocked(true);
  engine::Input::SetCursorVisible(false);

  if (!m_Camera) {
    if (engine::Camera* main = engine::Camera::main())
      m_Camera = &main->transform();
    else
      engine::Log::Error("There is no Camera in the scene. Please add a camera!");
  }

  m_FreeLookCameras.clear();
  for (engine::AxisInputReceiver* axes : scene().FindObjectsOfType<engine::AxisInputReceiver>())
    if (auto* c = dynamic_cast<engine::Component*>(axes)) m_FreeLookCameras.push_back({c, axes});

  // Assigned in place: records handed out before creation stay valid.
  jumpButton = InputButton(m_JumpInputName);
  rollButton = InputButton(m_RollInputName);
  timeRewindButton = InputButton(m_TimeRewindInputName);
  timeSlowButton = InputButton(m_TimeSlowInputName);
  dropButton = InputButton(m_DropInputName);
  walkButton = InputButton(m_WalkInputName);
  toggleWeaponButton = InputButton(m_ToggleWeaponInputName);
  rightWeaponButton = InputButton(m_RightWeaponInputName);
  leftWeaponButton = InputButton(m_LeftWeaponInputName);
  fireButton = InputButton(m_FireInputName);
  reloadButton = InputButton(m_ReloadInputName);
  interactButton = InputButton(m_InteractInputName);
  action01 = InputButton(m_ExtraAction01);
  action02 = InputButton(m_ExtraAction02);
  action03 = InputButton(m_ExtraAction03);
}

void InputManager::OnStart() {
  // The bus keeps its callbacks for the whole scene: hold this component by a reference that
  // reads as null should the character go first.
  engine::Ref<InputManager> self(this);
  GlobalEvents::AddEvent(EventsRegister::EVENT_DISABLE_INPUT,
                         GameAction([self](engine::SceneObject*, const EventParam&) {
                           if (self) self->m_InputAllowed = false;
                         }));
  GlobalEvents::AddEvent(EventsRegister::EVENT_ENABLE_INPUT,
                         GameAction([self](engine::SceneObject*, const EventParam&) {
                           if (self) self->m_InputAllowed = true;
                         }));
}

void InputManager::OnFrame() {
  // While input is off (a dialog, the tour) the pointer is the player's for the buttons.
  if (m_HideCursor && m_InputAllowed) {
    if (waitTimeToHide > 0.0f) waitTimeToHide -= engine::Time::unscaledDeltaTime();
    if (waitTimeToHide <= 0.0f) {
      engine::Input::SetCursorLocked(true);
      engine::Input::SetCursorVisible(false);
    }
  } else {
    engine::Input::SetCursorLocked(false);
    engine::Input::SetCursorVisible(true);
  }

  if (engine::Input::GetMouseButtonDown(0) && m_InputAllowed) {
    m_HideCursor = true;
    waitTimeToHide = 0.1f;
  }
  if (engine::Input::GetKeyDown("Escape")) m_HideCursor = false;

  if (!manualUpdate && m_InputAllowed) ReadAxes();
  for (FreeLookCamera& cam : m_FreeLookCameras)
    if (cam.component) cam.axes->SetAxisInputValues(m_ScrollView.x, m_ScrollView.y);

  if (!manualUpdate) {
    for (InputButton* b : {&jumpButton, &rollButton, &timeSlowButton, &timeRewindButton, &walkButton, &dropButton,
                           &toggleWeaponButton, &rightWeaponButton, &leftWeaponButton, &fireButton, &reloadButton,
                           &interactButton, &action01, &action02, &action03})
      b->Poll();
  }
  NoteIntent();
}

void InputManager::NoteIntent() {
  const double now = engine::Time::time();
  if (manualUpdate) m_HeldMove = m_Move;
  if (!m_InputAllowed) {
    // Nothing meant before a dialog or the tour carries over past it.
    m_LastHeldMoveTime = m_LastRelativeInputTime = m_JumpPressTime = kNever;
    return;
  }
  if (glm::length(m_HeldMove) > kPointsSomewhere) {
    m_LastHeldMove = m_HeldMove;
    m_LastHeldMoveTime = now;
  }
  // A press reported again in the next frame (a touch button's) is the same press.
  if (jumpButton.WasPressed && !m_JumpPressTaken) m_JumpPressTime = now;
  if (!jumpButton.WasPressed && !jumpButton.IsPressed) m_JumpPressTaken = false;
}

void InputManager::TakeJumpPress() {
  m_JumpPressTime = kNever;
  m_JumpPressTaken = true;
}

glm::vec2 InputManager::IntendedMove() const {
  if (glm::length(m_HeldMove) > kPointsSomewhere) return m_HeldMove;
  return engine::Time::time() - m_LastHeldMoveTime <= kIntentWindow ? m_LastHeldMove : m_HeldMove;
}

glm::vec3 InputManager::IntendedRelativeInput() const {
  if (glm::length(m_RelativeInput) > kPointsSomewhere) return m_RelativeInput;
  return engine::Time::time() - m_LastRelativeInputTime <= kIntentWindow ? m_LastRelativeInput : m_RelativeInput;
}

bool InputManager::JumpPressedWithin(float seconds) const {
  return !m_JumpPressTaken && engine::Time::time() - m_JumpPressTime <= seconds;
}

void InputManager::OnPhysicsStep() {
  if (!m_InputAllowed) {
    m_RelativeInput = glm::vec3(0.0f);
    return;
  }
  if (!manualUpdate) ReadAxes();
  // Without a view there is no direction to move in (the missing camera was reported at creation).
  if (!m_Camera) {
    m_RelativeInput = glm::vec3(0.0f);
    return;
  }
  const glm::quat view = ViewRotation();
  glm::vec3 forward = view * engine::math::kForward;
  forward.y = 0.0f;
  forward = engine::math::Normalized(forward);
  m_RelativeInput = forward * m_Move.y + (view * engine::math::kRight) * m_Move.x;
  if (glm::length(m_RelativeInput) > kPointsSomewhere) {
    m_LastRelativeInput = m_RelativeInput;
    m_LastRelativeInputTime = engine::Time::time();
  }
}

glm::quat InputManager::ViewRotation() const {
  // While the brain glides the camera to a new view (out of the level's tour), the stick steers
  // by the view it is gliding to: pushed forward the character runs the way the camera will look.
  if (auto* brain = m_Camera->object().GetComponent<engine::CameraBrain>(); brain && brain->IsBlending()) {
    engine::CameraState settled;
    if (brain->SettledState(settled)) return settled.rotation;
  }
  return m_Camera->rotation();
}

void InputManager::ReadAxes() {
  deviceMove_ = {engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
  deviceHeldMove_ = {engine::Input::GetAxisRaw("Horizontal"), engine::Input::GetAxisRaw("Vertical")};
  deviceScrollView_ = {engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")};
  // A free cursor moving over the touch controls is a pointer, not a look: beside the touch look
  // only the gamepad's stick (or a captured mouse) turns the camera.
  if (touchControls && !engine::Input::cursorLocked() && engine::Input::mouseDelta() != glm::vec2(0.0f))
    deviceScrollView_ = glm::vec2(0.0f);
  CombineAxes();
}

void InputManager::CombineAxes() {
  if (!touchControls) {
    m_Move = deviceMove_;
    m_HeldMove = deviceHeldMove_;
    m_ScrollView = deviceScrollView_;
    return;
  }
  m_Move = glm::clamp(deviceMove_ + m_TouchMove, glm::vec2(-1.0f), glm::vec2(1.0f));
  m_HeldMove = glm::clamp(deviceHeldMove_ + m_TouchMove, glm::vec2(-1.0f), glm::vec2(1.0f));
  m_ScrollView = deviceScrollView_ + m_TouchScrollView;
}

// The share persists until the next call, so the writer must send zero when the finger lifts.
// Outside manual mode it is joined with the last device reading, without polling the devices
// again.
void InputManager::SetTouchMove(const glm::vec3& move) {
  m_TouchMove = {move.x, move.y};
  if (manualUpdate)
    SetMove(move);
  else
    CombineAxes();
}

void InputManager::SetTouchScrollView(const glm::vec2& look) {
  m_TouchScrollView = look;
  if (manualUpdate)
    SetScrollView(look);
  else
    CombineAxes();
}

}  // namespace Varnhal::ThirdPersonSystem
