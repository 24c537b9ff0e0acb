// Triangle meshes of the primitive shapes a MeshRenderer draws, built on the CPU (no GL here).
//
// Every shape is centred on the origin and built at its final size, so a capsule keeps round
// ends whatever its height. Triangles are wound so that cross(b - a, c - a) points out of the
// shape, along the face normal; seen from outside in our left-handed frame such a triangle runs
// clockwise on screen, which the renderer declares as the front face.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<uint32_t> indices;  // three per triangle

  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
  void ComputeBounds();
  size_t triangleCount() const { return indices.size() / 3; }
};

class PrimitiveMesh {
 public:
  // The shape names MeshRenderer understands, "mesh" (vertex data) aside.
  static bool IsPrimitive(std::string_view name);

  // box and wedge: size x, y, z; sphere: diameter x; capsule and cylinder: diameter x and total
  // height y along local y; plane: x by z facing +y. A wedge is a ramp rising along +z, from the
  // bottom at its -z edge to its full height at its +z edge.
  static MeshData Build(std::string_view name, const glm::vec3& size);

  static MeshData Box(const glm::vec3& size);
  static MeshData Plane(float sizeX, float sizeZ);
  static MeshData Sphere(float diameter, int segments = 32, int rings = 16);
  static MeshData Cylinder(float diameter, float height, int segments = 32);
  static MeshData Capsule(float diameter, float height, int segments = 24, int capRings = 8);
  static MeshData Wedge(const glm::vec3& size);

  // Level geometry from vertex data: faceted (one normal per triangle, vertices not shared).
  // `triangles` holds three vertex indices per triangle, wound as described above. Indices out of
  // range or a count that is not a multiple of three are a caller error (checked by MeshRenderer).
  static MeshData FromTriangles(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);
};

}  // namespace engine
