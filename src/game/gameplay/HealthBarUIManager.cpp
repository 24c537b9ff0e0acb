/*
 * Draws the character's health as an image fill, driven by the pool's change callback. OnCreate
 * settles which pool to follow, OnEnable and OnDisable take and release its single listener slot,
 * and UpdateHealthBar recomputes the fill from scratch on each call.
 */
#include "game/gameplay/HealthBarUIManager.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "game/gameplay/Health.h"

namespace Varnhal::ThirdPersonSystem::UI {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::UI::HealthBarUIManager);

void HealthBarUIManager::Describe(engine::Fields& f) {
  f("m_Character", m_Character);
  f("m_HealhtBarImage", m_HealhtBarImage);
}

void HealthBarUIManager::OnCreate() {
  if (m_Character.get()) return;
  if (engine::SceneObject* player = scene().FindWithTag("Player")) m_Character = player->GetComponent<Health>();
}

void HealthBarUIManager::OnEnable() {
  // The pool calls one listener: the bar takes that place while it is shown.
  if (Health* health = m_Character.get()) {
    // The callback lives in the pool and may outlast this bar, so it holds a reference that is
    // checked at each call instead of a bare pointer.
    engine::Ref<HealthBarUIManager> self(this);
    health->OnHealthChanged = [self] {
      if (HealthBarUIManager* bar = self.get()) bar->UpdateHealthBar();
    };
  }
}

void HealthBarUIManager::OnDisable() {
  if (Health* health = m_Character.get()) health->OnHealthChanged = nullptr;
}

void HealthBarUIManager::UpdateHealthBar() {
  Health* health = m_Character.get();
  engine::Image* image = m_HealhtBarImage.get();
  if (!health || !image) return;
  const float max = health->MaximumHealth();
  // 30 of 120 points fill 0.25. The clamp matters because SetHealthValue stores any number
  // unchecked, and the test on max avoids a division by zero.
  image->fillAmount = max > 0.0f ? std::clamp(health->HealthValue() / max, 0.0f, 1.0f) : 0.0f;
}

}  // namespace Varnhal::ThirdPersonSystem::UI
