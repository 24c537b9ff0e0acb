// Draws a primitive shape, or a static mesh of level geometry, on its object with a simple lit
// material. It draws on any object of a hierarchy with that object's world transform (the
// character's figure is bone objects carrying capsules and boxes). The renderer finds every
// enabled MeshRenderer on an active object of the active scene.
//
// Static meshes: set mesh to "mesh" and give `vertices` (local positions) and `triangles` (three
// vertex indices per triangle, wound so that cross(b - a, c - a) points out of the surface);
// they are drawn faceted. After changing the vertex data at run time call MarkMeshChanged().
//
// Materials (Material.h): `material` names a material the scene's renderers share; the
// renderer's own copy, once asked for, is drawn instead. `properties` are set on the own copy, made
// at creation when there are any. The "swirl" pattern scrolls by the drawn material's "_NoiseSpeed".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Material;

struct MaterialProperty {
  std::string name;
  glm::vec4 value{0.0f};
  void Describe(Fields& f);
};

class MeshRenderer : public Component {
 public:
  // "box", "sphere", "capsule", "cylinder", "plane", "wedge" (or "ramp"), "mesh"; the shape's
  // size in local units: box and wedge: x, y, z; sphere: diameter x; capsule and cylinder:
  // diameter x, height y; plane: x by z. A wedge rises along +z.
  std::string mesh = "box";
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};  // alpha below 1 draws it see-through
  glm::vec3 emissive{0.0f};                 // added light, unaffected by the sun and shadows
  std::string pattern = "none";             // "none", "checker", "grid", "swirl"
  float patternScale = 1.0f;                // metres per checker square or grid cell
  float patternStrength = 0.22f;            // 0: invisible pattern, 1: black squares / lines
  std::string patternSpace = "world";       // "world" (floors join up) or "object" (moves with it)
  bool castShadows = true;
  bool receiveShadows = true;
  float smoothness = 0.25f;  // 0 matte, 1 glossy highlight
  bool doubleSided = false;  // draw back faces too (thin planes seen from both sides)
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;

  std::string material;                      // shared material name; "" for none
  std::vector<MaterialProperty> properties;  // set on the own copy when it is made

  MeshRenderer();
  ~MeshRenderer() override;

  void MarkMeshChanged() { ++meshVersion_; }
  uint64_t meshVersion() const { return meshVersion_; }

  // The scene's material named by `material` (null without a name or outside a scene).
  Material* sharedMaterial() const;
  // This renderer's own copy of its material (made from the shared one on first ask).
  Material& ownMaterial();
  // What the renderer draws with: the own copy, else the shared material, else null.
  const Material* drawnMaterial() const;
  // The swirl pattern's scroll: the renderer advances it by the drawn material's "_NoiseSpeed"
  // each frame it draws the renderer (no frame hook: renderers stay out of the frame's list).
  glm::vec2 noiseOffset() const { return noiseOffset_; }
  void AdvanceNoise(float dt) const;
  // The renderer's GPU mesh for this shape, remembered so that a frame does not look it up again
  // while the shape (mesh, size, vertex data) stays what it was; the renderer checks and fills it.
  struct GpuMeshCache {
    const void* owner = nullptr;  // the renderer that filled it
    uint64_t generation = 0;      // the owner's mesh generation then (meshes it let go of)
    void* mesh = nullptr;
    std::string shape;
    glm::vec3 size{0.0f};
    uint64_t version = 0;
    glm::vec3 scale{1.0f};  // the mesh is of unit size, drawn scaled by this
  };
  GpuMeshCache& gpuMeshCache() const { return gpuMeshCache_; }

  void Describe(Fields& f) override;
  void OnCreate() override;

 private:
  uint64_t meshVersion_ = 0;
  std::unique_ptr<Material> own_;
  mutable glm::vec2 noiseOffset_{0.0f};
  mutable GpuMeshCache gpuMeshCache_;
};

}  // namespace engine
