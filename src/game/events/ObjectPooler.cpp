/*
 * Hands out copies from a fixed ring per template, keyed by the template's instance id. Spawn
 * makes the ring on first need through CreatePool, takes the slot at head and moves head on;
 * Unspawn moves head back, while Remove only deactivates the copy and leaves the ring alone.
 */
#include "game/events/ObjectPooler.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ObjectPooler);

engine::Ref<ObjectPooler> ObjectPooler::Instance;

void ObjectPooler::Describe(engine::Fields& f) {
  f("m_DefaultMaximumObjects", m_DefaultMaximumObjects);
  f.Require(m_DefaultMaximumObjects >= 1, "m_DefaultMaximumObjects", "must be at least 1");
}

void ObjectPooler::OnCreate() {
  Instance = this;
  PoolDictionary.clear();
}

void ObjectPooler::OnDestroy() {
  // A newer pool may already have taken over Instance; destroying the older one must not clear it.
  if (Instance.get() == this) Instance.reset();
}

engine::SceneObject& ObjectPooler::MakeCopy(const engine::SceneObject& original) {
  engine::SceneObject& copy = scene().Instantiate(original, &transform());
  copy.SetActive(false);
  return copy;
}

void ObjectPooler::CreatePool(const engine::SceneObject& objectToPool, int amount) {
  // Returning quietly for a known template lets Spawn call this every time.
  if (PoolDictionary.count(objectToPool.InstanceId())) return;
  if (amount < 1) {
    engine::Log::Error("ObjectPooler on \"" + object().name() + "\": a pool of \"" + objectToPool.name() +
                       "\" needs at least one copy, not " + std::to_string(amount));
    return;
  }
  Pool pool;
  pool.objects.reserve(static_cast<size_t>(amount));
  for (int i = 0; i < amount; ++i) pool.objects.emplace_back(&MakeCopy(objectToPool));
  PoolDictionary.emplace(objectToPool.InstanceId(), std::move(pool));
}

engine::SceneObject& ObjectPooler::Spawn(const engine::SceneObject& objectToSpawn, const glm::vec3& position,
                                         const glm::quat& rotation, bool activeIt, engine::Transform* parent) {
  // Raised to at least 1 because CreatePool refuses less, and the at() below would then throw for
  // want of an entry.
  CreatePool(objectToSpawn, m_DefaultMaximumObjects < 1 ? 1 : m_DefaultMaximumObjects);
  Pool& pool = PoolDictionary.at(objectToSpawn.InstanceId());
  engine::Ref<engine::SceneObject>& slot = pool.objects[pool.head];
  // A copy destroyed by someone else is replaced in its place, so the ring keeps its size.
  if (!slot || slot->destroyed()) slot = &MakeCopy(objectToSpawn);
  engine::SceneObject& spawned = *slot;
  // With 50 copies head goes from 49 back to 0, so the 51st spawn reuses the first copy.
  pool.head = (pool.head + 1) % pool.objects.size();

  spawned.SetActive(activeIt);
  spawned.transform().SetPositionAndRotation(position, rotation);
  if (parent) spawned.transform().SetParent(parent, true);
  return spawned;
}

engine::SceneObject& ObjectPooler::Spawn(const engine::SceneObject& spawnObject) {
  return Spawn(spawnObject, engine::math::kZero, engine::math::kIdentity, true, nullptr);
}

void ObjectPooler::Remove(engine::SceneObject& target) { target.SetActive(false); }

void ObjectPooler::Unspawn(const engine::SceneObject& objectToSpawn, int spawns) {
  auto it = PoolDictionary.find(objectToSpawn.InstanceId());
  if (it == PoolDictionary.end() || it->second.objects.empty() || spawns <= 0) return;
  Pool& pool = it->second;
  const size_t size = pool.objects.size();
  // Adding size before subtracting keeps the unsigned result from wrapping below zero, and the
  // inner remainder allows more spawns than copies. With size 50, head 2 and spawns 5 this gives
  // (2 + 50 - 5) % 50 = 47.
  pool.head = (pool.head + size - static_cast<size_t>(spawns) % size) % size;
}

}  // namespace Varnhal::ThirdPersonSystem
