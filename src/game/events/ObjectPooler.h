// The shared pool of reusable scene objects. Components that spawn many short-lived copies of a
// template (projectiles, the level clock's floating marks) take them from here instead of
// creating and destroying objects.
//
// Each template has a ring of copies: a spawn always hands out the least recently spawned copy,
// whether or not it is still in use, so a pool never grows once made. Copies wait, inactive, as
// children of the pool's object; a spawn may move them elsewhere. Deactivating a copy is how a
// user gives it back; the pool never destroys one.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Varnhal::ThirdPersonSystem {

class ObjectPooler : public engine::Component {
 public:
  // A ring of copies: `head` is the next to hand out.
  struct Pool {
    std::vector<engine::Ref<engine::SceneObject>> objects;
    size_t head = 0;
  };

  // One ring per template, by the template's instance id.
  std::unordered_map<int64_t, Pool> PoolDictionary;
  // Size of a pool made by the first spawn of a template that has none.
  int m_DefaultMaximumObjects = 50;

  // The pool everyone uses: the most recently created one.
  static engine::Ref<ObjectPooler> Instance;

  // Makes `amount` inactive copies of the template under the pool's object, unless the template
  // has a pool already (whatever `amount` is asked then). A pool needs at least one copy: a
  // smaller amount is an error and makes none.
  void CreatePool(const engine::SceneObject& objectToPool, int amount);
  // The least recently spawned copy of the template (making the default pool first if there is
  // none), set active or not, placed at the world pose and, given a parent, moved under it keeping
  // that pose.
  engine::SceneObject& Spawn(const engine::SceneObject& objectToSpawn, const glm::vec3& position,
                             const glm::quat& rotation, bool activeIt, engine::Transform* parent = nullptr);
  // The same at the world origin, unrotated, active, without a parent.
  engine::SceneObject& Spawn(const engine::SceneObject& spawnObject);
  // Gives a copy back: deactivates it (it keeps its place in the ring).
  void Remove(engine::SceneObject& target);
  // Turns the template's ring back by `spawns`, as if its last spawns had not happened (a rewind
  // to before them), so that the next spawns hand out the copies they handed out then. The copies
  // themselves are left as they are.
  void Unspawn(const engine::SceneObject& objectToSpawn, int spawns);

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::SceneObject& MakeCopy(const engine::SceneObject& original);
};

}  // namespace Varnhal::ThirdPersonSystem
