/*
 * Builds meshes by shape name, by direct call and from raw triangles, and checks their geometry
 * without drawing anything. Bounds, winding and normals are tested on the mesh data itself, so one
 * table covers the shapes. The last test goes through scene loading instead, and expects an error
 * that names the file and the field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/SceneFile.h"
#include "support/Refused.h"
#include "support/TestWorld.h"

namespace {

using engine::MeshData;
using engine::PrimitiveMesh;

TEST(PrimitiveMeshTest, EveryShapeHasItsSizeAndFacesOutward) {
  // A 9 in a size marks a component the shape must ignore: the capsule of size {1, 4, 9} is still
  // 1 deep.
  struct Case {
    const char* name;
    glm::vec3 size;
    glm::vec3 extent;  // expected bounds, full size
  } cases[] = {
      {"box", {2, 3, 4}, {2, 3, 4}},
      {"sphere", {1.5f, 9, 9}, {1.5f, 1.5f, 1.5f}},  // a sphere's size is its diameter x
      {"cylinder", {1, 2, 9}, {1, 2, 1}},
      {"capsule", {1, 4, 9}, {1, 4, 1}},
      {"capsule", {2, 1, 9}, {2, 2, 2}},  // shorter than wide: a sphere
      {"plane", {6, 9, 3}, {6, 0, 3}},
      {"wedge", {2, 1, 3}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    MeshData m = PrimitiveMesh::Build(c.name, c.size);
    ASSERT_GT(m.triangleCount(), 0u);
    ASSERT_EQ(m.positions.size(), m.normals.size());
    glm::vec3 extent = m.boundsMax - m.boundsMin;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(extent[i], c.extent[i], 1e-4f) << "axis " << i;
    // The sum of the two corners is twice the centre, so it is zero only for bounds centred on the
    // origin.
    EXPECT_NEAR(glm::length(m.boundsMax + m.boundsMin), 0.0f, 1e-4f) << "centred";
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      uint32_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
      // The cross product points to the side the winding faces. A triangle without area gives 0
      // and fails the check as well.
      glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
      glm::vec3 n = m.normals[a] + m.normals[b] + m.normals[d];
      ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << t / 3 << " is wound against its normals";
      // All shapes are convex: outward normals point away from the centre.
      glm::vec3 centroid = (m.positions[a] + m.positions[b] + m.positions[d]) / 3.0f;
      // A flat plane has no inside, so "away from the centre" says nothing about it.
      if (std::string(c.name) != "plane") {
        ASSERT_GE(glm::dot(n, centroid), -1e-5f) << "triangle " << t / 3;
      }
    }
    for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  }
}

TEST(PrimitiveMeshTest, CapsuleEndsStayRoundWhateverItsHeight) {
  // Diameter 1 and height 5 give a radius of 0.5 and caps centred at y = 2 and -2, since 2.5 - 0.5
  // = 2.
  MeshData m = PrimitiveMesh::Capsule(1.0f, 5.0f);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const glm::vec3& p = m.positions[i];
    if (std::fabs(p.y) <= 2.0f) continue;  // the straight part
    glm::vec3 cap{0, p.y > 0 ? 2.0f : -2.0f, 0};
    ASSERT_NEAR(glm::length(p - cap), 0.5f, 1e-4f);
  }
}

TEST(PrimitiveMeshTest, VertexDataBecomesFacetedTriangles) {
  std::vector<glm::vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 0}};
  // One real triangle (facing up when wound a, c, b), one degenerate one that is dropped.
  MeshData m = PrimitiveMesh::FromTriangles(v, {0, 2, 1, 0, 1, 3});
  ASSERT_EQ(m.triangleCount(), 1u);
  for (const glm::vec3& n : m.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
}

TEST(PrimitiveMeshTest, BadMeshFieldsAreRefusedNamingTheField) {
  testing_support::TestWorld world;
  struct Case {
    const char* component;
    const char* field;
  } cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "teapot"})", "mesh"},
      {R"({"type": "MeshRenderer", "mesh": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 3]})",
       "triangles"},
      {R"({"type": "MeshRenderer", "mesh": "mesh", "vertices": [[0,0,0],[1,0,0]], "triangles": [0, 1]})", "triangles"},
      {R"({"type": "MeshRenderer", "pattern": "stripes"})", "pattern"},
  };
  // Three vertices allow indices 0 to 2, so index 3 is refused, and so is a list of two indices,
  // which makes no whole triangle.
  for (const Case& c : cases) {
    std::string text = std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}";
    EXPECT_TRUE(
        testing_support::Refused<engine::SceneError>([&] { world.LoadText(text, "bad"); }, {"bad.json", c.field}))
        << c.component;
  }
}

}  // namespace
