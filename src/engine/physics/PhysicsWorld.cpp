/*
 * Holds a scene's gravity and layer collision matrix, and passes the step, contact and drawing
 * calls on to a Bullet backend made on demand. Changes are stored here first and pushed to the
 * backend only if it exists, so they can be made before any physics is in use. Each change to the
 * matrix is written to both layers' rows, so a lookup gives the same answer in either order.
 */
#include "engine/physics/PhysicsWorld.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBackend.h"

namespace engine {

ENGINE_REGISTER_SCENE_SYSTEM(engine::PhysicsWorld, 100);

PhysicsWorld::PhysicsWorld() {
  // A set bit b in row a means the two layers collide. Reading the project only clears bits, so
  // the rows must be filled first.
  for (uint32_t& row : matrix_) row = ~0u;
  ReadProjectMatrix();
}

// Defined here, where PhysicsBackend is a complete type, because the unique_ptr has to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Active() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  return s ? &s->System<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) { return scene.System<PhysicsWorld>(); }

PhysicsBackend& PhysicsWorld::EnsureBackend() {
  if (!backend_) backend_ = std::make_unique<PhysicsBackend>(*this);
  return *backend_;
}

void PhysicsWorld::ReadProjectMatrix() {
  const nlohmann::json& settings = Project::Settings();
  if (!settings.contains("collisionMatrix")) return;
  std::string file = Assets::Path("project.json");
  const nlohmann::json& m = settings["collisionMatrix"];
  if (!m.is_object()) {
    Log::Error(file + ": field \"collisionMatrix\": expected an object with \"ignore\": [[layer, layer], ...]");
    return;
  }
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it.key() != "ignore" && it.key() != "comment")
      Log::Error(file + ": field \"collisionMatrix." + it.key() + "\": unknown field");
  if (!m.contains("ignore")) return;
  const nlohmann::json& list = m["ignore"];
  if (!list.is_array()) {
    Log::Error(file + ": field \"collisionMatrix.ignore\": expected a list of layer pairs");
    return;
  }
  // Gives -1 for a value that is neither a whole number from 0 to 31 nor a string.
  auto layerOf = [](const nlohmann::json& v) {
    long long l = 0;
    if (v.is_number_integer()) return JsonFile::WholeNumber(v, 0, 31, &l) ? static_cast<int>(l) : -1;
    if (v.is_string()) return Project::LayerByName(v.get<std::string>());
    return -1;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& pair = list[i];
    std::string where = file + ": field \"collisionMatrix.ignore[" + std::to_string(i) + "]\": ";
    if (!pair.is_array() || pair.size() != 2) {
      Log::Error(where + "expected a pair of layers [a, b]");
      // A bad pair is skipped and the rest of the list still applies.
      continue;
    }
    int a = layerOf(pair[0]), b = layerOf(pair[1]);
    if (a < 0 || b < 0) {
      Log::Error(where + "unknown layer " + (a < 0 ? pair[0] : pair[1]).dump() + " (a number 0 to 31 or a layer name)");
      continue;
    }
    // The pair [15, 20] clears bit 20 in row 15 and bit 15 in row 20.
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  if (!math::IsFinite(gravity)) {
    Log::Error("physics: refused a gravity that is not a finite number");
    return;
  }
  if (gravity == gravity_) return;
  gravity_ = gravity;
  if (backend_) backend_->SetGravity(gravity);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // Also keeps the shift below within the 32 bits of a row.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !(matrix_[a] & (1u << b));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("physics: IgnoreLayerCollision(" + std::to_string(a) + ", " + std::to_string(b) +
               "): layers are 0 to 31");
    return;
  }
  // Leaves early when nothing changes, since a filter change makes the backend recheck every pair.
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  if (ignore) {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  } else {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  }
  if (backend_) backend_->CollisionFilterChanged();
}

// A layer outside 0 to 31 gets an empty mask.
uint32_t PhysicsWorld::CollisionMask(int layer) const { return layer >= 0 && layer < 32 ? matrix_[layer] : 0u; }

void PhysicsWorld::Simulate(float step) {
  if (backend_) backend_->Step(step);
}

// Runs after Simulate, so the contacts delivered are those of the step just taken.
void PhysicsWorld::AfterSimulate() {
  if (backend_) backend_->DeliverContacts();
}

void PhysicsWorld::AfterLateFrame() {
  if (backend_ && DebugLines::enabled() && Physics::debugDrawColliders()) backend_->DrawColliders();
}

}  // namespace engine
