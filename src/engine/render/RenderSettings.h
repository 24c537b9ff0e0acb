// The look of a scene's surroundings: the sky gradient, ambient light and distance fog, and how
// far shadows reach. At most one per scene matters (the first active one); a scene without it
// gets the defaults below.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RenderSettings : public Component {
 public:
  glm::vec3 skyTopColor{0.30f, 0.52f, 0.86f};
  glm::vec3 skyHorizonColor{0.78f, 0.87f, 0.96f};
  glm::vec3 groundColor{0.42f, 0.40f, 0.38f};  // below the horizon, and ambient light from below
  float ambientIntensity = 0.55f;              // sky and ground light on surfaces the sun misses
  bool sunDisc = true;                         // draw the sun in the sky
  bool fog = true;
  glm::vec3 fogColor{0.78f, 0.87f, 0.96f};
  float fogStart = 40.0f;        // metres from the camera where fog begins
  float fogEnd = 220.0f;         // metres where it is complete
  float shadowDistance = 45.0f;  // shadows are drawn this far from the camera

  // The settings of the active scene (the defaults when it has none).
  static const RenderSettings& Active();
  static const RenderSettings& Defaults();

  void Describe(Fields& f) override;
};

}  // namespace engine
