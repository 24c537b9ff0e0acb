#include "engine/render/MeshRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::MeshRenderer);

void MeshRenderer::Describe(Fields& f) {
  f("mesh", mesh);
  f("size", size);
  f("center", center);
  f("color", color);
  f("emissive", emissive);
  f("pattern", pattern);
  f("patternScale", patternScale);
  f("castShadows", castShadows);
  f.Require(pattern == "none" || pattern == "checker" || pattern == "grid", "pattern",
            "expected \"none\", \"checker\" or \"grid\"");
}

}  // namespace engine
