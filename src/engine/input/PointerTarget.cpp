/*
 * Holds one provider for the whole process, which SetProvider swaps and For asks for a scene's
 * target.
 */
#include "engine/input/PointerTarget.h"

#include <utility>

namespace engine {
namespace {
PointerTarget::Provider& TheProvider() {
  static PointerTarget::Provider provider;
  return provider;
}
}  // namespace

PointerTarget::Provider PointerTarget::SetProvider(Provider provider) {
  return std::exchange(TheProvider(), std::move(provider));
}

PointerTarget* PointerTarget::For(Scene* scene) {
  // Calling an empty std::function would throw.
  if (!scene || !TheProvider()) return nullptr;
  return TheProvider()(*scene);
}

}  // namespace engine
