// Pointers: the mouse's primary button and every touch (real or scripted) as down, move and up
// events in screen pixels (origin top left, y down), and the touches as game code reads them.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct PointerEvent {
  enum class Phase { Down, Move, Up };
  // Pointer ids: the mouse is kMouse; touches of the screen are 0, 1, ...; pointers of input
  // scripts start at kScriptBase so that they never meet a finger.
  static constexpr int kMouse = -1;
  static constexpr int kScriptBase = 1000;

  Phase phase = Phase::Down;
  int pointerId = kMouse;
  glm::vec2 position{0.0f, 0.0f};
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f, 0.0f};       // screen pixels, origin top left
  glm::vec2 deltaPosition{0.0f, 0.0f};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
