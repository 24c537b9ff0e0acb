// Debug lines: anything can add coloured line segments (collider outlines, the path of a cast)
// for the renderer to draw over the scene. Lines live for one frame unless given a duration.
#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class DebugLines {
 public:
  struct Line {
    glm::vec3 a, b;
    glm::vec4 color;
    double until;  // game time it stays until; lines of one frame go after it is rendered
  };

  static void Add(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color, float duration = 0.0f);
  static void AddRay(const glm::vec3& origin, const glm::vec3& direction, const glm::vec4& color,
                     float duration = 0.0f);
  static void AddBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                     const glm::vec4& color, float duration = 0.0f);
  static void AddSphere(const glm::vec3& center, float radius, const glm::vec4& color, float duration = 0.0f);
  static void AddCapsule(const glm::vec3& p0, const glm::vec3& p1, float radius, const glm::vec4& color,
                         float duration = 0.0f);

  static const std::vector<Line>& Lines();
  // Called by the frame loop after rendering: drops the lines whose time is over.
  static void EndFrame();
  static void Clear();
  static bool enabled();
  static void SetEnabled(bool on);  // off by default: adding costs nothing then
};

}  // namespace engine
