#include "game/flow/LevelOverview.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

ENGINE_REGISTER_COMPONENT(LevelOverview);

void LevelOverview::Initalize() { running_ = true; }
void LevelOverview::Stop() { running_ = false; }

void LevelOverview::Describe(engine::Fields& f) {
  f.Method("Initalize", [this](const engine::MethodArg&) { Initalize(); });
  f.Method("Stop", [this](const engine::MethodArg&) { Stop(); });
}
