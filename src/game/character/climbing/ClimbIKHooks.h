// What the ledge ability asks of the climbing IK on the character: whether it hangs free, whether
// the right hand is placed, and a measurement of the held ledge under the hands and the wall in
// front of the feet. The IK modifier implements it; a character without one climbs unaided.
#pragma once

#include <cstdint>

namespace engine {
struct RaycastHit;
class Transform;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbIKHooks {
 public:
  virtual ~ClimbIKHooks() = default;
  virtual void SetOnHang(bool onHang) = 0;
  virtual void SetApplyRightHandIK(bool apply) = 0;
  virtual void RunIK(const engine::RaycastHit& topHit, int32_t climbingMask, engine::Transform* currentLedge) = 0;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
