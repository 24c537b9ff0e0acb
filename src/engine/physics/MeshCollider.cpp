/*
 * Holds a triangle mesh for collision, given either as vertices and indices or as a shape name and
 * size, and turns it into a Bullet shape. Loading and the setters check their input, because the
 * later steps index the vertex array without any check, and an accepted change ends in
 * ShapeChanged. BuildShape makes a hull from the points of a convex mesh, or a triangle tree over
 * scaled copies that this object keeps for Bullet. Volume, closest point and outline read the
 * unscaled arrays and apply the scale themselves.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::MeshCollider);

namespace {

// Ericson, Real-Time Collision Detection, 5.1.5.
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Finds which feature of the triangle is nearest by testing the corner and edge regions in turn;
  // whatever passes them all projects onto the face. Later tests reuse the dot products of earlier
  // ones, so the order matters.
  glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  glm::vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge. With
  // a (0,0,0), b (4,0,0), c (0,4,0) and p (1,-2,0), d1 is 4 and d3 is -12, giving 4/16 and the
  // point (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  glm::vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // va, vb and vc are the unscaled weights of a, b and c; dividing by their sum makes them add up
  // to 1, so a's weight need not appear.
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Winds every triangle of a closed convex mesh so that its front faces away from the middle.
void FaceOutward(const std::vector<glm::vec3>& v, std::vector<int>& t) {
  // The mean of the vertices lies inside a closed convex mesh, so a normal pointing against the
  // line from it to the triangle's centre faces inward. Swapping two indices reverses that normal.
  // The vertex list must not be empty, since its size is the divisor.
  glm::vec3 mid(0.0f);
  for (auto& p : v) mid += p;
  mid /= static_cast<float>(v.size());
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    glm::vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
    if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - mid) < 0) std::swap(t[i + 1], t[i + 2]);
  }
}

}  // namespace

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() {
  // Bullet's mesh shape reads our triangle arrays: it goes first.
  ReleaseShape();
}

std::string MeshCollider::CheckMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles) {
  // An empty result means the mesh is good; otherwise the text names the first problem found.
  if (triangles.empty()) return "a mesh needs at least one triangle";
  if (triangles.size() % 3 != 0) return "the number of indices must be a multiple of 3";
  for (int i : triangles)
    if (i < 0 || i >= static_cast<int>(vertices.size()))
      return "index " + std::to_string(i) + " is out of range (there are " + std::to_string(vertices.size()) +
             " vertices)";
  // Vertices that no triangle uses are checked too, because the convex hull takes in every vertex.
  for (auto& v : vertices)
    if (!math::IsFinite(v)) return "a vertex is not a finite number";
  return {};
}

bool MeshCollider::BuildNamedShape(const std::string& shape, const glm::vec3& size, std::vector<glm::vec3>& v,
                                   std::vector<int>& t) {
  glm::vec3 h = size * 0.5f;
  v.clear();
  t.clear();
  if (shape == "wedge" || shape == "ramp") {
    // The -z end has only its two bottom corners, which is what makes the slope run from there up
    // to the top edge at +z.
    v = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}};
    t = {0, 1, 3, 0, 3, 2,   // floor
         2, 3, 5, 2, 5, 4,   // back
         0, 1, 5, 0, 5, 4,   // slope
         0, 2, 4, 1, 3, 5};  // sides
    FaceOutward(v, t);
    return true;
  }
  if (shape == "box") {
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 is (h.x, -h.y, h.z). The index
    // list below relies on this numbering, but not on winding, which FaceOutward settles.
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    t = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
    FaceOutward(v, t);
    return true;
  }
  if (shape == "plane") {
    v = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
    // The winding is set by hand here: in a flat mesh the middle lies in the plane itself, so
    // FaceOutward would get zero for both triangles and flip neither.
    t = {0, 2, 1, 0, 3, 2};  // facing up
    return true;
  }
  return false;
}

void MeshCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("center", center_);
  f("convex", convex_);
  // A named shape is written as name and size alone. Its arrays can be rebuilt from these, and
  // reading refuses a shape given together with vertices or triangles.
  if (f.writing() && !shapeName_.empty()) {
    f("shape", shapeName_);
    f("size", shapeSize_);
    return;
  }
  f("vertices", vertices_);
  f("triangles", triangles_);
  f("shape", shapeName_);
  f("size", shapeSize_);
  if (!f.reading()) return;
  if (!shapeName_.empty()) {
    f.Require(vertices_.empty() && triangles_.empty(), "shape", "give a shape or vertices and triangles, not both");
    f.Require(math::IsFinite(shapeSize_) && shapeSize_.x > 0 && shapeSize_.y > 0 && shapeSize_.z > 0, "size",
              "every edge must be above 0");
    // Fills the member arrays directly, so from here on a named shape is an ordinary mesh to the
    // rest of the class.
    f.Require(BuildNamedShape(shapeName_, shapeSize_, vertices_, triangles_), "shape",
              "unknown shape \"" + shapeName_ + "\" (expected wedge, ramp, box or plane)");
  } else {
    std::string bad = CheckMesh(vertices_, triangles_);
    f.Require(bad.empty(), "triangles", bad);
  }
  ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
  // Checked before anything is moved in, so a refused mesh leaves the current one as it was.
  std::string bad = CheckMesh(vertices, triangles);
  if (!bad.empty()) {
    Log::Error("MeshCollider on \"" + object().name() + "\": mesh refused: " + bad);
    return;
  }
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  // Without this, Describe would go on writing the old shape's name in place of the new arrays.
  shapeName_.clear();
  ShapeChanged();
}

bool MeshCollider::SetShape(const std::string& shape, const glm::vec3& size) {
  // Built into locals so that a refusal leaves the current mesh, name and size untouched. The
  // negated comparison also refuses NaN edges.
  std::vector<glm::vec3> v;
  std::vector<int> t;
  if (!(math::IsFinite(size) && size.x > 0 && size.y > 0 && size.z > 0) || !BuildNamedShape(shape, size, v, t)) {
    Log::Error("MeshCollider on \"" + object().name() + "\": refused shape \"" + shape +
               "\" (expected wedge, ramp, box or plane, every edge of the size above 0)");
    return false;
  }
  vertices_ = std::move(v);
  triangles_ = std::move(t);
  shapeName_ = shape;
  shapeSize_ = size;
  ShapeChanged();
  return true;
}

void MeshCollider::SetCenter(const glm::vec3& center) {
  if (!math::IsFinite(center)) {
    Log::Error("MeshCollider on \"" + object().name() + "\": refused a centre that is not a finite number");
    return;
  }
  center_ = center;
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  if (convex == convex_) return;
  convex_ = convex;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const glm::vec3& scale) {
  // A collider that has no mesh yet still gets a valid shape object, one that collides with
  // nothing.
  if (triangles_.empty()) return std::make_unique<btEmptyShape>();
  if (convex_) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update for each point; the single recalcLocalAabb after
    // the loop does it once.
    for (auto& v : vertices_) hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    return hull;
  }
  // Built aside and then moved in: a vector's storage survives the move, and the arrays of the shape
  // being replaced stay intact until it is gone.
  std::vector<float> verts;
  for (auto& v : vertices_) {
    verts.push_back(v.x * scale.x);
    verts.push_back(v.y * scale.y);
    verts.push_back(v.z * scale.z);
  }
  std::vector<int> indices = triangles_;
  // The part stores bare pointers into the two vectors and copies nothing, and the shape in turn
  // points at the mesh interface. All three must therefore outlive the shape, which is why they
  // end up in members.
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(vertices_.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(verts.data());
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  auto mesh = std::make_unique<btTriangleIndexVertexArray>();
  mesh->addIndexedMesh(part, PHY_INTEGER);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
  bulletVertices_ = std::move(verts);
  bulletIndices_ = std::move(indices);
  bulletMesh_ = std::move(mesh);
  return shape;
}

float MeshCollider::Volume(const glm::vec3& scale) const {
  if (!convex_ || triangles_.empty()) return 0.0f;
  // Divergence theorem over the (closed) surface.
  float six = 0.0f;
  // Each term is six times the signed volume of the tetrahedron from the origin to one triangle.
  // For the corners (1,0,0), (0,1,0), (0,0,1) it is 1, a volume of 1/6. Taking the absolute value
  // at the end makes either winding work, so long as it is the same all over.
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    glm::vec3 a = vertices_[triangles_[i]] * scale, b = vertices_[triangles_[i + 1]] * scale,
              c = vertices_[triangles_[i + 2]] * scale;
    six += glm::dot(a, glm::cross(b, c));
  }
  return std::fabs(six) / 6.0f;
}

glm::vec3 MeshCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const {
  inside = false;
  // With no surface to measure against, the point itself comes back and counts as outside.
  if (triangles_.empty()) return p;
  glm::vec3 best = p;
  float bestDist = 1e30f;
  // Starts false for a mesh that is not convex, so `inside` is never set for one: being behind
  // every triangle proves nothing there.
  bool behindAll = convex_;
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    glm::vec3 a = vertices_[triangles_[i]] * scale, b = vertices_[triangles_[i + 1]] * scale,
              c = vertices_[triangles_[i + 2]] * scale;
    glm::vec3 q = ClosestOnTriangle(p, a, b, c);
    float d = glm::dot(p - q, p - q);
    if (d < bestDist) {
      bestDist = d;
      best = q;
    }
    // Only the sign matters, so the normal is left unnormalised. The test relies on triangles
    // wound outward, and a point exactly on a face still counts as behind it.
    if (behindAll && glm::dot(glm::cross(b - a, c - a), p - a) > 0) behindAll = false;
  }
  inside = behindAll;
  return best;
}

void MeshCollider::DrawOutline(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& scale,
                               const glm::vec4& color) const {
  constexpr size_t kMaxTriangles = 4000;
  // i / 3 is the triangle's number, so a mesh above the limit is drawn only in part. Edges shared
  // by two triangles are drawn twice.
  for (size_t i = 0; i + 2 < triangles_.size() && i / 3 < kMaxTriangles; i += 3) {
    glm::vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = center + rotation * (vertices_[triangles_[i + k]] * scale);
    DebugLines::Add(p[0], p[1], color);
    DebugLines::Add(p[1], p[2], color);
    DebugLines::Add(p[2], p[0], color);
  }
}

}  // namespace engine
