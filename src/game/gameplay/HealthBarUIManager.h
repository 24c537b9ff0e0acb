// Shows the character's Health as the fill of a canvas image. It follows the pool's
// OnHealthChanged while enabled; nothing runs per frame. A pool with no maximum shows empty.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

namespace Varnhal::ThirdPersonSystem {
class Health;
}

namespace Varnhal::ThirdPersonSystem::UI {

class HealthBarUIManager : public engine::Component {
 public:
  engine::Ref<Health> m_Character;  // found on the object tagged "Player" when not set
  engine::Ref<engine::Image> m_HealhtBarImage;

  void UpdateHealthBar();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Varnhal::ThirdPersonSystem::UI
