// A triangle-mesh collider for level geometry: `vertices` (local positions) and `triangles` (three
// vertex indices each), offset by `center`. Instead of listing vertices a file may name a `shape`
// built to `size` (the box of that size around `center`):
//   "wedge" (or "ramp"): a ramp whose floor is the whole bottom face; its slope rises from the
//                        bottom edge at -z to the top edge at +z, where a vertical back face closes it
//                        (slope angle = atan(size.y / size.z));
//   "box":               the six faces of the box;
//   "plane":             one upward-facing quad of size.x by size.z at the centre's height.
// Triangles are one-sided for rays: their front is where (b - a) x (c - a) points; the shapes above
// face outward. A mesh is static or moves with a kinematic body; marked `convex`, its convex hull may
// also move with a dynamic body.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace engine {

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  const glm::vec3& center() const { return center_; }
  bool convex() const { return convex_; }
  // Replace the mesh; refused with an error logged (and the old mesh kept) when an index is out of
  // range or the index count is not a multiple of 3.
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
  // One of the named shapes above; false (and an error logged) for an unknown name or a bad size.
  bool SetShape(const std::string& shape, const glm::vec3& size);
  void SetCenter(const glm::vec3& center);
  void SetConvex(bool convex);

  void Describe(Fields& f) override;

  // The mesh of a named shape; false for an unknown name.
  static bool BuildNamedShape(const std::string& shape, const glm::vec3& size, std::vector<glm::vec3>& vertices,
                              std::vector<int>& triangles);

 protected:
  glm::vec3 LocalCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) override;
  float Volume(const glm::vec3& scale) const override;
  glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const override;
  void DrawOutline(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& scale,
                   const glm::vec4& color) const override;
  bool CanBeDynamic() const override { return convex_; }

 private:
  static std::string CheckMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);

  std::vector<glm::vec3> vertices_;
  std::vector<int> triangles_;
  std::string shapeName_;
  glm::vec3 shapeSize_{1.0f};
  glm::vec3 center_{0.0f};
  bool convex_ = false;
  // The scaled copy Bullet reads the triangles from.
  std::vector<float> bulletVertices_;
  std::vector<int> bulletIndices_;
  std::unique_ptr<btTriangleIndexVertexArray> bulletMesh_;
};

}  // namespace engine
