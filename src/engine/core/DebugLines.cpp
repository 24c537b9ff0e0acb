/*
 * Collects coloured segments in one process-wide list while drawing is enabled. Rays, boxes,
 * spheres and capsules are all broken down into calls to Add, which stamps each segment with the
 * game time it expires at. Lines hands the list out, and EndFrame then removes what has expired,
 * so it has to run after the list was drawn.
 */
#include "engine/core/DebugLines.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
std::vector<DebugLines::Line> g_lines;
bool g_enabled = false;
}  // namespace

void DebugLines::Add(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color, float duration) {
  if (!g_enabled) return;
  // With duration 0 the end time equals the current time, so EndFrame drops the line in the same
  // frame. Added at time 10 with duration 2, it stays until EndFrame sees a time of 12 or more.
  g_lines.push_back({a, b, color, Time::state().time + duration});
}

void DebugLines::AddRay(const glm::vec3& origin, const glm::vec3& direction, const glm::vec4& color, float duration) {
  Add(origin, origin + direction, color, duration);
}

void DebugLines::AddBox(const glm::vec3& c, const glm::vec3& h, const glm::quat& r, const glm::vec4& color,
                        float duration) {
  if (!g_enabled) return;
  glm::vec3 p[8];
  // The three low bits of i pick the sign on each axis: corner 5 (binary 101) is +x, -y, +z. The
  // edges below join corners whose numbers differ in exactly one bit, so the two tables must
  // change together.
  for (int i = 0; i < 8; ++i)
    p[i] = c + r * glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                            {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : edges) Add(p[e[0]], p[e[1]], color, duration);
}

void DebugLines::AddSphere(const glm::vec3& c, float radius, const glm::vec4& color, float duration) {
  if (!g_enabled) return;
  const int n = 16;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < n; ++i) {
      float a0 = 2 * math::kPi * i / n, a1 = 2 * math::kPi * (i + 1) / n;
      // The circle lies in the plane of the two other axes: axis 0 leaves x at zero and draws in y
      // and z.
      auto pt = [&](float a) {
        glm::vec3 v(0.0f);
        v[(axis + 1) % 3] = std::cos(a) * radius;
        v[(axis + 2) % 3] = std::sin(a) * radius;
        return c + v;
      };
      Add(pt(a0), pt(a1), color, duration);
    }
  }
}

void DebugLines::AddCapsule(const glm::vec3& p0, const glm::vec3& p1, float radius, const glm::vec4& color,
                            float duration) {
  if (!g_enabled) return;
  AddSphere(p0, radius, color, duration);
  AddSphere(p1, radius, color, duration);
  glm::vec3 axis = math::Normalized(p1 - p0);
  // The cross product of nearly parallel vectors is almost zero and gives no usable direction, so
  // a steep axis is crossed with kRight instead of kUp.
  glm::vec3 side = math::Normalized(glm::cross(axis, std::fabs(axis.y) < 0.9f ? math::kUp : math::kRight));
  glm::vec3 side2 = glm::cross(axis, side);
  for (glm::vec3 s : {side, -side, side2, -side2}) Add(p0 + s * radius, p1 + s * radius, color, duration);
}

const std::vector<DebugLines::Line>& DebugLines::Lines() { return g_lines; }

void DebugLines::EndFrame() {
  double now = Time::state().time;
  g_lines.erase(std::remove_if(g_lines.begin(), g_lines.end(), [now](const Line& l) { return l.until <= now; }),
                g_lines.end());
}

void DebugLines::Clear() { g_lines.clear(); }
bool DebugLines::enabled() { return g_enabled; }
void DebugLines::SetEnabled(bool on) {
  g_enabled = on;
  // Also drops lines with time left, since Lines would go on returning them while disabled.
  if (!on) g_lines.clear();
}

}  // namespace engine

ENGINE_REGISTER_PROCESS_RESET("debug lines", [] { engine::DebugLines::SetEnabled(false); })
