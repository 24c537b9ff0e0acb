/*
 * Forwards platform events to PointerInput, which picks out the mouse wheel.
 */
#include "engine/ui/PointerService.h"

#include "engine/ui/PointerInput.h"

namespace engine {

void PointerService::OnPlatformEvent(const SDL_Event& event) { PointerInput::HandleSdlEvent(event); }

}  // namespace engine
