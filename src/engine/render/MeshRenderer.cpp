/*
 * Loads and checks how one object's mesh looks, and picks the material it is drawn with. A
 * renderer uses the scene's shared material of the given name until something asks for its own
 * copy; from then on the copy is drawn and changes to the shared one no longer reach it. OnCreate
 * makes that copy when there are property overrides, so the fields must be filled before it runs.
 * The swirl's scroll speed is read from whichever material is in use.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/PrimitiveMesh.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::MeshRenderer);

void MaterialProperty::Describe(Fields& f) {
  f("name", name);
  f("value", value);
}

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

Material* MeshRenderer::sharedMaterial() const {
  if (material.empty()) return nullptr;
  return &scene().System<MaterialLibrary>().Shared(material);
}

Material& MeshRenderer::ownMaterial() {
  if (!own_) {
    const Material* shared = sharedMaterial();
    // The copy is taken once: overrides added to `properties` after this have no effect on it.
    own_ = std::make_unique<Material>(shared ? *shared : Material(material));
    for (const MaterialProperty& p : properties) own_->SetVector(p.name, p.value);
  }
  return *own_;
}

const Material* MeshRenderer::drawnMaterial() const {
  if (own_) return own_.get();
  return sharedMaterial();
}

void MeshRenderer::OnCreate() {
  if (!properties.empty()) ownMaterial();
}

void MeshRenderer::AdvanceNoise(float dt) const {
  if (const Material* m = drawnMaterial()) {
    // Without this property the speed is zero and the pattern stands still; a speed of 0.5 over
    // 0.02 s moves it 0.01.
    glm::vec4 speed = m->GetVector("_NoiseSpeed");
    noiseOffset_ += glm::vec2(speed.x, speed.y) * dt;
  }
}

void MeshRenderer::Describe(Fields& f) {
  f("mesh", mesh);
  f("size", size);
  f("center", center);
  f("color", color);
  f("emissive", emissive);
  f("pattern", pattern);
  f("patternScale", patternScale);
  f("patternStrength", patternStrength);
  f("patternSpace", patternSpace);
  f("castShadows", castShadows);
  f("receiveShadows", receiveShadows);
  f("smoothness", smoothness);
  f("doubleSided", doubleSided);
  f("vertices", vertices);
  f("triangles", triangles);
  f("material", material);
  f("properties", properties);
  f.Require(PrimitiveMesh::IsPrimitive(mesh) || mesh == "mesh", "mesh",
            "expected \"box\", \"sphere\", \"capsule\", \"cylinder\", \"plane\", \"wedge\" or \"mesh\", not \"" + mesh +
                "\"");
  f.Require(pattern == "none" || pattern == "checker" || pattern == "grid" || pattern == "swirl", "pattern",
            "expected \"none\", \"checker\", \"grid\" or \"swirl\"");
  f.Require(patternSpace == "world" || patternSpace == "object", "patternSpace", "expected \"world\" or \"object\"");
  // The lit shader divides by the pattern scale, so 0 must not get through.
  f.Require(patternScale > 0, "patternScale", "must be above 0");
  f.Require(size.x >= 0 && size.y >= 0 && size.z >= 0, "size", "must not be negative");
  f.Require(triangles.size() % 3 == 0, "triangles", "needs three vertex indices per triangle");
  if (f.reading()) {
    // Checked only when reading: with 4 vertices, index 3 passes and 4 is refused.
    for (int i : triangles)
      f.Require(i >= 0 && static_cast<size_t>(i) < vertices.size(), "triangles",
                "index " + std::to_string(i) + " is outside the " + std::to_string(vertices.size()) + " vertices");
    f.Require(mesh != "mesh" || !triangles.empty(), "triangles", "a \"mesh\" needs vertices and triangles");
    MarkMeshChanged();
  }
}

}  // namespace engine
