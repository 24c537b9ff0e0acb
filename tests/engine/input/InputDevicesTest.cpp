#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputDevices.h"
#include "support/InputTestWorld.h"
#include "engine/input/PointerTarget.h"

namespace {

using testing_support::InputTestWorld;

// SDL's virtual joystick stands in for a real controller, so that the controller path runs from
// SDL's own events: device added, buttons, sticks, triggers, device removed.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    stick = SDL_JoystickOpen(index);  // our handle on the virtual device, to move its controls
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    Frame();
  }
  void TearDown() override {
    if (stick) SDL_JoystickClose(stick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }
  // The window's part: pump SDL's events to the services, then run a frame.
  void Frame() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) world.engine().DispatchPlatformEvent(e);
    world.Step();
  }
  void Axis(SDL_GameControllerAxis a, float v) { SDL_JoystickSetVirtualAxis(stick, a, static_cast<Sint16>(v * 32767)); }

  InputTestWorld world{engine::InputService::Options{true}};
  int index = -1;
  SDL_Joystick* stick = nullptr;
};

TEST_F(GamepadTest, ButtonsSticksAndTriggersDriveTheNamedInputs) {
  const int pads = world.input->devices()->controllerCount();
  ASSERT_GE(pads, 1);  // ours, and any real one on the machine

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
  Frame();
  EXPECT_TRUE(engine::Input::GetButtonDown("Jump"));
  EXPECT_TRUE(engine::Input::GetButton("TimeRewind"));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  Frame();
  EXPECT_TRUE(engine::Input::GetButtonUp("Jump"));

  struct Case {
    float x, y;  // SDL stick values, y down
    float h, v;  // expected Horizontal and Vertical (dead zone 0.2, rescaled beyond it)
  };
  const Case cases[] = {
      {0.15f, 0.0f, 0.0f, 0.0f},                             // inside the dead zone
      {0.1f, -0.15f, 0.0f, 0.0f},                            // a small diagonal is inside too
      {1.0f, 0.0f, 1.0f, 0.0f},   {0.6f, 0.0f, 0.5f, 0.0f},  // (0.6 - 0.2) / 0.8
      {0.0f, -1.0f, 0.0f, 1.0f},                             // stick pushed up moves forward
      {-0.6f, 0.0f, -0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    Axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
    Frame();
    EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), c.h, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(engine::Input::GetAxis("Vertical"), c.v, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(engine::Input::GetAxisRaw("Horizontal"), c.h, 1e-3f);  // sticks are not smoothed
  }

  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
  Frame();
  EXPECT_TRUE(engine::Input::GetButtonDown("Fire"));

  // Pulled out: everything it held is released.
  SDL_JoystickClose(stick);
  stick = nullptr;
  SDL_JoystickDetachVirtual(index);
  index = -1;
  Frame();
  EXPECT_EQ(world.input->devices()->controllerCount(), pads - 1);
  EXPECT_TRUE(engine::Input::GetButtonUp("TimeRewind"));
  EXPECT_TRUE(engine::Input::GetButtonUp("Fire"));
  EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.0f);
}

// The window's other events, made by hand.
class DeviceEventTest : public ::testing::Test {
 protected:
  void Send(const SDL_Event& e) { world.engine().DispatchPlatformEvent(e); }
  void Key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    Send(e);
  }
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
      e.motion.xrel = 10;
      e.motion.yrel = -4;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Send(e);
  }
  InputTestWorld world{engine::InputService::Options{true}};
};

class PointerLog : public engine::PointerTarget {
 public:
  std::vector<std::string> calls;
  bool HasElement(const std::string&) override { return false; }
  std::optional<glm::vec2> ElementCentre(const std::string&) override { return std::nullopt; }
  float ReferenceScale() override { return 1.0f; }
  void Add(const char* w, int id, glm::vec2 p) {
    calls.push_back(std::string(w) + " " + std::to_string(id) + " " + std::to_string(int(p.x)) + "," +
                    std::to_string(int(p.y)));
  }
  void PointerDown(int id, glm::vec2 p) override { Add("down", id, p); }
  void PointerMove(int id, glm::vec2 p) override { Add("move", id, p); }
  void PointerUp(int id, glm::vec2 p) override { Add("up", id, p); }
};

TEST_F(DeviceEventTest, KeysMouseAndFingersReachKeysButtonsAxesAndPointers) {
  PointerLog canvas;
  auto canvasProvider = engine::PointerTarget::SetProvider([&](engine::Scene&) { return &canvas; });

  Key(SDLK_t, true);
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.keysym.sym = SDLK_t;
  repeat.key.repeat = 1;
  Mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
  Mouse(SDL_MOUSEMOTION, 40, 36);
  world.Step();
  EXPECT_TRUE(engine::Input::GetKeyDown("T"));
  EXPECT_TRUE(engine::Input::GetButtonDown("TimeRewind"));
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
  EXPECT_TRUE(engine::Input::GetButton("Fire"));                // the map's left mouse button
  EXPECT_NEAR(engine::Input::GetAxis("Mouse X"), 1.0f, 1e-6f);  // 10 pixels x 0.1
  EXPECT_NEAR(engine::Input::GetAxis("Mouse Y"), 0.4f, 1e-6f);  // 4 pixels up
  Send(repeat);                                                 // key repeats are not presses
  world.Step();
  EXPECT_FALSE(engine::Input::GetKeyDown("T"));
  EXPECT_TRUE(engine::Input::GetKey("T"));
  EXPECT_EQ(engine::Input::GetAxis("Mouse X"), 0.0f);  // no motion this frame

  // Touches: lowest free ids, and the mouse events SDL makes from them are ignored.
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.5f;
  Send(f);
  Mouse(SDL_MOUSEBUTTONUP, 1, 1, SDL_TOUCH_MOUSEID);
  world.Step();
  EXPECT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0);
  EXPECT_TRUE(engine::Input::GetMouseButton(0));

  // Losing the focus lets go of the keys and the mouse button.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Send(focus);
  f.type = SDL_FINGERUP;
  Send(f);
  world.Step();
  EXPECT_TRUE(engine::Input::GetKeyUp("T"));
  EXPECT_TRUE(engine::Input::GetButtonUp("Fire"));
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);

  EXPECT_EQ(canvas.calls,
            (std::vector<std::string>{"down -1 30,40", "move -1 40,36", "down 0 640,360", "up 0 640,360"}));
  engine::PointerTarget::SetProvider(canvasProvider);
}

// Another window opening on the same display takes the focus: the keyboard's keys are let go,
// the keys an input script holds are not (they never came from that keyboard).
TEST_F(DeviceEventTest, LosingTheFocusLiftsTheKeyboardsKeysButNotTheScriptsHeldKeys) {
  Key(SDLK_w, true);
  world.input->KeyDown("T");
  world.Step();
  ASSERT_TRUE(engine::Input::GetKey("W"));
  ASSERT_TRUE(engine::Input::GetKey("T"));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Send(focus);
  world.Step();
  EXPECT_FALSE(engine::Input::GetKey("W"));
  EXPECT_TRUE(engine::Input::GetKey("T"));
  EXPECT_TRUE(engine::Input::GetButton("TimeRewind"));
  world.input->KeyUp("T");
  world.Step();
  EXPECT_FALSE(engine::Input::GetKey("T")) << "the script still lets go of it itself";
}

}  // namespace
