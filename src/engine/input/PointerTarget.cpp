#include "engine/input/PointerTarget.h"

namespace engine {
namespace {
PointerTarget::Provider& TheProvider() {
  static PointerTarget::Provider provider;
  return provider;
}
}  // namespace

void PointerTarget::SetProvider(Provider provider) { TheProvider() = std::move(provider); }

PointerTarget* PointerTarget::For(Scene* scene) {
  if (!scene || !TheProvider()) return nullptr;
  return TheProvider()(*scene);
}

}  // namespace engine
