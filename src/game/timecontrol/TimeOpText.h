// A floating mark: the level clock's "+10" and "-2". Reset starts it at its object's position;
// it then rises m_MaxHeight world units while fading out, at m_FloatSpeed of its run per second
// (with the defaults 4 units in half a second), and deactivates its object at the end, which
// gives it back to the pool it came from.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class TextMesh3D;
}

class TimeOpText : public engine::Component {
 public:
  float m_FloatSpeed = 2.0f;               // share of the run per second
  float m_MaxHeight = 4.0f;                // world units risen over the run
  float m_ElapsedTime = 0.0f;              // 0 at the start of the run, past 1 at its end
  engine::Ref<engine::TextMesh3D> m_Text;  // its own 3D text
  glm::vec4 m_Color{1.0f};
  glm::vec3 m_InitialPosition{0.0f};
  glm::vec3 m_FinalPosition{0.0f};

  // Starts a new run from where the object is now, showing `txt` in `color` (made opaque).
  void Reset(const glm::vec4& color, const std::string& txt);

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;
};
