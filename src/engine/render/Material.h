// A material: named colour and vector properties that mesh renderers multiply into how they draw.
// "_BaseColor" tints the renderer's colour (white leaves it as it is); "_NoiseSpeed" scrolls the
// "swirl" pattern (its first two components, per second). Renderers that name the same material
// share one per scene (MaterialLibrary): changing it changes all of them at once, as a hurt flash
// tints the whole figure. A renderer's own copy (MeshRenderer::ownMaterial) changes only that one.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/SceneSystem.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name = "") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool HasProperty(const std::string& property) const;
  void SetColor(const std::string& property, const glm::vec4& value) { SetVector(property, value); }
  glm::vec4 GetColor(const std::string& property) const { return GetVector(property, glm::vec4(1.0f)); }
  void SetVector(const std::string& property, const glm::vec4& value);
  // The property's value, or `otherwise` when the material has none of that name.
  glm::vec4 GetVector(const std::string& property, const glm::vec4& otherwise = glm::vec4(0.0f)) const;

 private:
  std::string name_;
  std::vector<std::pair<std::string, glm::vec4>> properties_;
};

// The scene's shared materials, by name; made empty on first use of a name.
class MaterialLibrary : public SceneSystem {
 public:
  Material& Shared(const std::string& name);

 private:
  std::vector<std::unique_ptr<Material>> materials_;
};

}  // namespace engine
