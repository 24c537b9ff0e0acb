#include "engine/physics/Rigidbody.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Rigidbody);

void Rigidbody::Describe(Fields& f) {
  f("mass", mass);
  f("isKinematic", kinematic_);
  f("useGravity", gravity_);
}

}  // namespace engine
