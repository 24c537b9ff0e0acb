/*
 * Keeps the materials of the swirling layers and their forward speeds from OnCreate, then rewrites
 * "_NoiseSpeed" whenever the rewind controller changes state. Layers that were not found stay null
 * and are passed over.
 */
#include "game/gameplay/hazards/Tornado.h"

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

ENGINE_REGISTER_COMPONENT(Tornado);

void Tornado::OnCreate() {
  std::vector<engine::MeshRenderer*> renderers = object().GetComponentsInChildren<engine::MeshRenderer>(true);
  if (renderers.size() < kLayers)
    engine::Log::Warning("Tornado on \"" + object().name() + "\": has " + std::to_string(renderers.size()) +
                         " mesh renderers of the 3 layers it swirls");
  for (size_t i = 0; i < kLayers; ++i) {
    if (i >= renderers.size()) break;
    engine::Material& m = renderers[i]->ownMaterial();
    allLayers[i] = &m;
    // Read once, before anything flips it, so the sign is applied to the forward speed each time
    // and repeated changes cannot pile up.
    noiseSpeeds[i] = m.GetVector("_NoiseSpeed").y;
  }
}

void Tornado::OnStateChanged(EControllerState newState) {
  const float sign = newState == EControllerState::REWINDING ? -1.0f : 1.0f;
  for (size_t i = 0; i < kLayers; ++i)
    if (engine::Material* m = allLayers[i])
      m->SetVector("_NoiseSpeed", glm::vec4(0.0f, sign * noiseSpeeds[i], 0.0f, 0.0f));
}
