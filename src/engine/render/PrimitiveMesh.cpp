/*
 * Builds vertex positions, normals and triangle indices for the primitive shapes and for raw level
 * geometry. Build picks a shape function by name; flat faces go through AddQuad and
 * AddFlatTriangle, curved surfaces lay down a grid of vertices that StitchGrid then joins, and
 * cylinder ends come from AddDisc. These helpers append to the same MeshData and choose the
 * winding by comparing the triangle's cross product with the wanted normal, so callers need not
 * order corners by hand. Each shape function finishes with ComputeBounds, which has to follow the
 * last added vertex.
 */
#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {

using glm::vec3;

// Equal positions are not merged, so faces meeting at an edge can keep different normals and shade
// as a hard edge. The returned index is what the triangles refer to.
uint32_t AddVertex(MeshData& m, const vec3& p, const vec3& n) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.push_back(a);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

// A flat quad a-b-c-d (in order around its edge); the winding is chosen from the normal.
void AddQuad(MeshData& m, const vec3& a, const vec3& b, const vec3& c, const vec3& d, const vec3& n) {
  uint32_t i0 = AddVertex(m, a, n), i1 = AddVertex(m, b, n), i2 = AddVertex(m, c, n), i3 = AddVertex(m, d, n);
  // Both triangles share the diagonal a-c, so one test settles the pair. Box passes its +z and -z
  // faces in the same corner order: the cross product points to +z for both, so the first is kept
  // and the second is flipped.
  if (glm::dot(glm::cross(b - a, c - a), n) >= 0) {
    AddTriangle(m, i0, i1, i2);
    AddTriangle(m, i0, i2, i3);
  } else {
    AddTriangle(m, i0, i2, i1);
    AddTriangle(m, i0, i3, i2);
  }
}

void AddFlatTriangle(MeshData& m, const vec3& a, const vec3& b, const vec3& c, const vec3& n) {
  uint32_t i0 = AddVertex(m, a, n), i1 = AddVertex(m, b, n), i2 = AddVertex(m, c, n);
  if (glm::dot(glm::cross(b - a, c - a), n) >= 0)
    AddTriangle(m, i0, i1, i2);
  else
    AddTriangle(m, i0, i2, i1);
}

// A grid of (rows + 1) x (cols + 1) vertices given row-major; stitched so that triangles face
// the side their vertex normals point to.
void StitchGrid(MeshData& m, uint32_t first, int rows, int cols) {
  // Needs the whole grid, normals included, stored without gaps from first on. With cols = 32 the
  // stride is 33, so the cell at row 1, column 2 has a = first + 35 and d = first + 68.
  const int stride = cols + 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      uint32_t a = first + r * stride + c, b = a + 1, d = a + stride, e = d + 1;
      // The sum of the corner normals stands for the cell's outward side; its length does not
      // matter, since only the sign of the dot product is used.
      vec3 n = m.normals[a] + m.normals[b] + m.normals[d] + m.normals[e];
      // Two triangles a-b-e and a-e-d; degenerate ones (at the poles) are dropped.
      auto emit = [&](uint32_t i, uint32_t j, uint32_t k) {
        vec3 cr = glm::cross(m.positions[j] - m.positions[i], m.positions[k] - m.positions[i]);
        // Compares the squared length with a small threshold rather than 0, because the sine of a
        // float pi is not exactly 0 and the bottom pole's vertices do not quite coincide.
        if (glm::dot(cr, cr) < 1e-14f) return;
        if (glm::dot(cr, n) >= 0)
          AddTriangle(m, i, j, k);
        else
          AddTriangle(m, i, k, j);
      };
      emit(a, b, e);
      emit(a, e, d);
    }
  }
}

// A disc cap at height y facing +y (up) or -y.
void AddDisc(MeshData& m, float radius, float y, bool up, int segments) {
  vec3 n = up ? math::kUp : math::kDown;
  uint32_t center = AddVertex(m, {0, y, 0}, n);
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  // The rim's first point is repeated at the end, so the last segment needs no index wrap. The
  // angles match those of the cylinder's side, so cap and side meet without gaps.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * math::kPi * static_cast<float>(i) / static_cast<float>(segments);
    AddVertex(m, {std::sin(a) * radius, y, std::cos(a) * radius}, n);
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = first + i, b = first + i + 1;
    vec3 cr = glm::cross(m.positions[a] - m.positions[center], m.positions[b] - m.positions[center]);
    if (glm::dot(cr, n) >= 0)
      AddTriangle(m, center, a, b);
    else
      AddTriangle(m, center, b, a);
  }
}

}  // namespace

void MeshData::ComputeBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = vec3(0.0f);
    return;
  }
  // Starts from a real vertex, not from 0, so that a mesh lying away from the origin does not get
  // the origin inside its bounds.
  boundsMin = boundsMax = positions[0];
  for (const vec3& p : positions) {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
}

bool PrimitiveMesh::IsPrimitive(std::string_view name) {
  return name == "box" || name == "sphere" || name == "capsule" || name == "cylinder" || name == "plane" ||
         name == "wedge" || name == "ramp";
}

// A name that matches nothing here, "mesh" included, yields a box; IsPrimitive tells the two cases
// apart. A new shape has to be added to both.
MeshData PrimitiveMesh::Build(std::string_view name, const vec3& size) {
  if (name == "sphere") return Sphere(size.x);
  if (name == "capsule") return Capsule(size.x, size.y);
  if (name == "cylinder") return Cylinder(size.x, size.y);
  if (name == "plane") return Plane(size.x, size.z);
  if (name == "wedge" || name == "ramp") return Wedge(size);
  return Box(size);
}

MeshData PrimitiveMesh::Box(const vec3& s) {
  MeshData m;
  vec3 h = s * 0.5f;
  AddQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, math::kForward);
  AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, math::kBack);
  AddQuad(m, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, math::kRight);
  AddQuad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, math::kLeft);
  AddQuad(m, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, math::kUp);
  AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, math::kDown);
  m.ComputeBounds();
  return m;
}

MeshData PrimitiveMesh::Plane(float sx, float sz) {
  MeshData m;
  float hx = sx * 0.5f, hz = sz * 0.5f;
  // A single quad facing up, so it has no underside and its bounds have no height.
  AddQuad(m, {-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, math::kUp);
  m.ComputeBounds();
  return m;
}

MeshData PrimitiveMesh::Sphere(float diameter, int segments, int rings) {
  MeshData m;
  float r = diameter * 0.5f;
  for (int ring = 0; ring <= rings; ++ring) {
    float v = static_cast<float>(ring) / static_cast<float>(rings);
    float phi = v * math::kPi;  // from the top pole down
    // The seam column is stored twice, at angle 0 and at the full turn. The defaults of 32
    // segments and 16 rings make 33 x 17 = 561 vertices.
    for (int seg = 0; seg <= segments; ++seg) {
      float theta = 2 * math::kPi * static_cast<float>(seg) / static_cast<float>(segments);
      vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      AddVertex(m, n * r, n);
    }
  }
  StitchGrid(m, 0, rings, segments);
  m.ComputeBounds();
  return m;
}

MeshData PrimitiveMesh::Cylinder(float diameter, float height, int segments) {
  MeshData m;
  float r = diameter * 0.5f, h = height * 0.5f;
  uint32_t first = 0;
  for (int row = 0; row <= 1; ++row) {
    float y = row == 0 ? h : -h;
    for (int seg = 0; seg <= segments; ++seg) {
      float a = 2 * math::kPi * static_cast<float>(seg) / static_cast<float>(segments);
      vec3 n{std::sin(a), 0, std::cos(a)};
      AddVertex(m, {n.x * r, y, n.z * r}, n);
    }
  }
  // The side's normals point outward while the caps' point along y, so AddDisc adds rim vertices
  // of its own instead of reusing these.
  StitchGrid(m, first, 1, segments);
  AddDisc(m, r, h, true, segments);
  AddDisc(m, r, -h, false, segments);
  m.ComputeBounds();
  return m;
}

MeshData PrimitiveMesh::Capsule(float diameter, float height, int segments, int capRings) {
  MeshData m;
  float r = diameter * 0.5f;
  // A height below the diameter leaves no straight part: the result is a sphere of that diameter,
  // taller than asked. Diameter 1 and height 2 give r = 0.5 and half = 0.5, putting the top pole
  // at y = 1.
  float half = std::max(0.0f, height * 0.5f - r);  // half the straight part
  // One grid from the top pole to the bottom pole: the upper hemisphere's rings shifted up, the
  // lower's shifted down; the two equators (one row each) make the straight part.
  int rows = capRings * 2 + 1;
  for (int ring = 0; ring <= rows; ++ring) {
    float phi;
    float shift;
    if (ring <= capRings) {
      phi = 0.5f * math::kPi * static_cast<float>(ring) / static_cast<float>(capRings);
      shift = half;
    } else {
      // The 1 subtracted makes this ring repeat the equator angle. With capRings = 8, rings 8 and
      // 9 both lie at a quarter turn, one at +half and one at -half, and the cells between them
      // form the straight wall.
      phi =
          0.5f * math::kPi + 0.5f * math::kPi * static_cast<float>(ring - capRings - 1) / static_cast<float>(capRings);
      shift = -half;
    }
    for (int seg = 0; seg <= segments; ++seg) {
      float theta = 2 * math::kPi * static_cast<float>(seg) / static_cast<float>(segments);
      vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      AddVertex(m, n * r + vec3(0, shift, 0), n);
    }
  }
  StitchGrid(m, 0, rows, segments);
  m.ComputeBounds();
  return m;
}

MeshData PrimitiveMesh::Wedge(const vec3& s) {
  MeshData m;
  vec3 h = s * 0.5f;
  // Bottom, the tall back (+z), the slope, and the two triangular sides.
  AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, math::kDown);
  AddQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, math::kForward);
  // Perpendicular to the incline's direction (0, s.y, s.z), since the two products cancel. A wedge
  // 3 high and 4 long gets the normal (0, 0.8, -0.6), up and toward the low edge.
  vec3 slope = math::Normalized(vec3(0, s.z, -s.y));
  AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, slope);
  AddFlatTriangle(m, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, math::kRight);
  AddFlatTriangle(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, math::kLeft);
  m.ComputeBounds();
  return m;
}

MeshData PrimitiveMesh::FromTriangles(const std::vector<vec3>& vertices, const std::vector<int>& triangles) {
  MeshData m;
  // Writing t + 2 on the left avoids unsigned wrap-around for an empty list; one or two leftover
  // indices are ignored.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    // A negative index becomes a huge size_t, so at() throws for it just as for one past the end.
    const vec3& a = vertices.at(static_cast<size_t>(triangles[t]));
    const vec3& b = vertices.at(static_cast<size_t>(triangles[t + 1]));
    const vec3& c = vertices.at(static_cast<size_t>(triangles[t + 2]));
    // The normal follows from the given winding, so the order of the indices decides which side
    // faces out; nothing is flipped here as it is for the primitives.
    vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // Has to come before the division, which would otherwise produce NaN normals. Skipped
    // triangles add no vertices and so do not widen the bounds.
    if (len < 1e-12f) continue;  // degenerate: nothing to see
    n /= len;
    uint32_t i0 = AddVertex(m, a, n), i1 = AddVertex(m, b, n), i2 = AddVertex(m, c, n);
    AddTriangle(m, i0, i1, i2);
  }
  m.ComputeBounds();
  return m;
}

}  // namespace engine
