/*
 * Stores a material's properties as a small list searched by exact name, and hands out one shared
 * material per name from a per-scene library.
 */
#include "engine/render/Material.h"

#include <memory>

namespace engine {

ENGINE_REGISTER_SCENE_SYSTEM(engine::MaterialLibrary, 600);

bool Material::HasProperty(const std::string& property) const {
  for (const auto& p : properties_)
    if (p.first == property) return true;
  return false;
}

void Material::SetVector(const std::string& property, const glm::vec4& value) {
  for (auto& p : properties_)
    if (p.first == property) {
      p.second = value;
      return;
    }
  // A name not yet in the list is appended, so names stay unique.
  properties_.emplace_back(property, value);
}

glm::vec4 Material::GetVector(const std::string& property, const glm::vec4& otherwise) const {
  for (const auto& p : properties_)
    if (p.first == property) return p.second;
  return otherwise;
}

Material& MaterialLibrary::Shared(const std::string& name) {
  for (auto& m : materials_)
    if (m->name() == name) return *m;
  // Each material has its own heap allocation, so references returned earlier survive the vector
  // growing.
  materials_.push_back(std::make_unique<Material>(name));
  return *materials_.back();
}

}  // namespace engine
