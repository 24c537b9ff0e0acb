/*
 * Flies a shot in a straight line, m_Speed units per second along m_Direction.
 */
#include "game/gameplay/hazards/Projectile.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(Projectile);

void Projectile::Describe(engine::Fields& f) {
  Shot::Describe(f);
  f("m_Speed", m_Speed);
}

void Projectile::Fly(float dt) { transform().SetPosition(transform().position() + m_Direction * m_Speed * dt); }

glm::vec3 Projectile::ResumeFlight(const ShotFlights::Flight& flight, const RewindMoment&, bool) {
  // The recorded speed goes in first, because the velocity returned is built from it.
  m_Speed = flight.speed;
  return m_Direction * m_Speed;
}
