/*
 * Registers the component by name; its whole behaviour sits in the header.
 */
#include "game/gameplay/DeathByFallChecker.h"

#include "engine/core/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(DeathByFallChecker);
